// Saving a tree into the binary store: the save plan of wrappers, the split into
// continuation files, the writing of every store file and of "database".
#include "core/binary_store.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/memory_manager.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"

#include "core/native_path.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace taskora {

namespace {

const char kDataDirectory[] = "data";
const char kDatabaseName[] = "database";
const char kPlaceholder[] = "Pemako Oy";

// Catalogue messages of the save, with the texts used when the catalogue lacks them.
struct SaveMessage {
    int number;
    const char* fallback;
};
const SaveMessage kContmoleLine{1002, "%5ld Jat %16s f. %s t. %9ld\r\n"};
const SaveMessage kMoleLine{1003, "%5ld Mol %16s f. %s t. %9ld\r\n"};
const SaveMessage kContmoleTooLarge{1021, "jatkomole size %ld VIRHE\r\n"};
const SaveMessage kTotalLine{1022, "koko aineisto = %ld\r\n"};
const SaveMessage kMoleTooLarge{1024, "molekyyli size %ld VIRHE\r\n"};
const SaveMessage kAtomWrapper{1027, "Damn ATOM\r\n"};
const SaveMessage kOddPlanEntry{1031, "level %2d Weird Weird\r\n"};
const SaveMessage kOddTarget{1036, "type ERROR 1.\r\n"};

std::string messageLine(const SaveMessage& message, std::initializer_list<FormatArg> args) {
    std::string format;
    struct stat info;
    if (::stat(CataloguePath().c_str(), &info) == 0) format = MessageFormat(message.number);
    std::string text = format.empty() ? std::string() : FormatText(format.c_str(), args);
    return text.empty() ? FormatText(message.fallback, args) : text;
}

void writeLine(FileHandle* log, const std::string& line) {
    if (log) WriteFile(log, line.data(), uint32_t(line.size()));
}

struct FileSink : ImageSink {
    FileHandle* file;
    explicit FileSink(FileHandle* f) : file(f) {}
    int write(const void* bytes, uint32_t count) override {
        WriteFile(file, bytes, count);
        return FileOk(file);
    }
};

// Where a Mole and a Contmole keep what the save needs.
struct Target {
    Node* node = nullptr;
    char** fileName = nullptr;
    Node** atoms = nullptr;
    int16_t keep = 0;
    bool isMole = false;
};

Target targetOf(Node* node) {
    Target t;
    t.node = node;
    if (Mole* mole = NodeAs<Mole>(node)) {
        t.fileName = &mole->fileName;
        t.atoms = &mole->atoms;
        t.keep = mole->keep;
        t.isMole = true;
    } else if (Contmole* cont = NodeAs<Contmole>(node)) {
        t.fileName = &cont->fileName;
        t.atoms = &cont->atoms;
        t.keep = cont->keep;
    }
    return t;
}

// One split made by this save, so that it can be taken back when its Mole is not saved.
struct Split {
    Node* before;
    Contmole* cont;
    Fakemole* root;  // the wrapper of the Mole the continuation belongs to
};

class TreeSaver {
public:
    explicit TreeSaver(FileHandle* log) : m_log(log) {}

    int save(Node* tree, bool writeDatabase);

private:
    Node* plan(Node* list);
    void split(Fakemole* wrapper, Fakemole* root);
    bool reserveNames(Node* wrappers);
    bool writeAll(Node* wrappers, int depth);
    bool writeStoreFile(Fakemole* wrapper);
    void settle(Node* wrappers);
    void undoSplits();
    bool writeDatabaseFile(Node* tree);
    Fakemole* wrap(Node* target, MemTag tag);
    void refuse(const Target& target, uint32_t size);

    FileHandle* m_log;
    std::vector<Split> m_splits;
    std::set<Fakemole*> m_failed;
    std::set<Fakemole*> m_freed;
    bool m_allocationFailed = false;
};

Fakemole* TreeSaver::wrap(Node* target, MemTag tag) {
    Fakemole* wrapper = static_cast<Fakemole*>(CreateNode(kTypeFakemole, tag));
    if (!wrapper) {
        m_allocationFailed = true;
        return nullptr;
    }
    wrapper->target = target;
    if (Mole* mole = NodeAs<Mole>(target)) wrapper->name = mole->name;
    return wrapper;
}

void appendList(Node*& head, Node*& tail, Node* list) {
    if (!list) return;
    if (tail) tail->next = list;
    else head = list;
    tail = list;
    while (tail->next) tail = tail->next;
}

// Moles whose Atoms are in memory, or that have no store file yet, get a wrapper holding
// the plan of their Atoms; a block's plan stands in its place, so nested Moles are planned
// at the level of the nearest enclosing Mole.
Node* TreeSaver::plan(Node* list) {
    Node* head = nullptr;
    Node* tail = nullptr;
    for (Node* node = list; node; node = node->next) {
        if (Mole* mole = NodeAs<Mole>(node)) {
            // Its file is current unless its Atoms were loaded: an image with no Atoms is a
            // Mole emptied in memory, written empty.
            if (mole->fileName && !mole->atoms && !mole->imageBuffer) continue;
            Fakemole* wrapper = wrap(mole, kTagSaveWrapper);
            if (!wrapper) continue;
            wrapper->wrappers = plan(mole->atoms);
            appendList(head, tail, wrapper);
        } else if (Atom* atom = NodeAs<Atom>(node); atom && atom->children) {
            appendList(head, tail, plan(atom->children));
        }
    }
    return head;
}

void TreeSaver::split(Fakemole* wrapper, Fakemole* root) {
    Target target = targetOf(wrapper->target);
    uint32_t size = target.atoms ? MeasureSize(*target.atoms) : 0;
    if (size > kStoreSplitSize && !target.keep) {
        Node* splitAt = nullptr;
        uint32_t running = 0;
        for (Node* node = *target.atoms; node; node = node->next) {
            bool ends = NodeAs<Contmole>(node) != nullptr;
            running += MeasureNode(node);
            if (running >= kStoreSplitSize || ends) break;
            splitAt = node;
        }
        bool splittable = splitAt && splitAt->next && (NodeAs<Atom>(splitAt) || NodeAs<Mole>(splitAt));
        if (splittable) {
            Contmole* cont = static_cast<Contmole*>(CreateNode(kTypeContmole, kTagSplitContmole));
            Fakemole* contWrapper = cont ? wrap(cont, kTagSplitWrapper) : nullptr;
            if (cont && contWrapper) {
                cont->atoms = splitAt->next;
                splitAt->next = cont;
                m_splits.push_back({splitAt, cont, root});
                contWrapper->next = wrapper->wrappers;
                wrapper->wrappers = contWrapper;
                size = MeasureSize(*target.atoms);
            } else {
                m_allocationFailed = true;
                ReleaseChain(cont);
            }
        }
    }
    wrapper->measuredSize = size;
    for (Node* child = wrapper->wrappers; child; child = child->next)
        if (Fakemole* childWrapper = NodeAs<Fakemole>(child))
            split(childWrapper, NodeAs<Mole>(childWrapper->target) ? childWrapper : root);
}

// Every target without a store file gets a fresh name in "data", taken at once by a
// placeholder, before any image is written: an image names the files of the Moles in it.
bool TreeSaver::reserveNames(Node* wrappers) {
    bool ok = true;
    for (Node* node = wrappers; node; node = node->next) {
        Fakemole* wrapper = NodeAs<Fakemole>(node);
        if (!wrapper) continue;
        Target target = targetOf(wrapper->target);
        if (target.fileName && !*target.fileName && !target.keep) {
            char name[512];
            FileHandle* file = nullptr;
            if (UniqueName(kDataDirectory, name, sizeof name)) file = OpenFile(name, kModeCreateOnly, 1024);
            if (file) {
                WriteFile(file, kPlaceholder, sizeof kPlaceholder - 1);
                if (CloseFileChecked(file)) *target.fileName = DuplicateString(name, kTagSaveWrapper);
            }
            if (!*target.fileName) {
                AppendToLog(std::string("store: no file can be made in ") + kDataDirectory + "\r\n");
                ok = false;
            }
        }
        if (!reserveNames(wrapper->wrappers)) ok = false;
    }
    return ok;
}

void TreeSaver::refuse(const Target& target, uint32_t size) {
    std::string line = messageLine(target.isMole ? kMoleTooLarge : kContmoleTooLarge, {long(size)});
    if (m_log) writeLine(m_log, line);
    else AppendToLog(line);
}

bool TreeSaver::writeStoreFile(Fakemole* wrapper) {
    Target target = targetOf(wrapper->target);
    if (!target.fileName) return false;
    if (target.keep) {
        // A kept Mole with no file has its Atoms only in memory: the database reloaded
        // after the save would drop them.
        if (*target.fileName) return true;
        const char* name = target.isMole ? NameOf(NodeAs<Mole>(target.node)->name) : nullptr;
        AppendToLog(std::string("store: kept Mole ") + (name ? name : "?") + " has no store file\r\n");
        return false;
    }
    if (!*target.fileName) return false;
    AppContext& app = App();
    app.ImageCursor = kStoreBannerSize;
    MeasureChain(*target.atoms);
    uint32_t imageSize = app.ImageCursor;
    // A file that could never be loaded must not replace one that can.
    if (imageSize > kStoreFileLimit) {
        refuse(target, imageSize);
        return false;
    }
    FileHandle* file = OpenFile(*target.fileName, kModeReplace, 4096);
    if (!file) return false;
    WriteFile(file, kStoreBanner, kStoreBannerSize);
    FileSink sink(file);
    int written = WriteChain(sink, *target.atoms);
    return CloseFileChecked(file) && written;
}

// Depth first, children before their parent. A wrapper counts as saved only when its own
// file and every file below it were written.
bool TreeSaver::writeAll(Node* wrappers, int depth) {
    bool allSaved = true;
    for (Node* node = wrappers; node; node = node->next) {
        Fakemole* wrapper = NodeAs<Fakemole>(node);
        if (!wrapper) {
            writeLine(m_log, messageLine(kOddPlanEntry, {depth}));
            continue;
        }
        bool childrenSaved = writeAll(wrapper->wrappers, depth + 1);
        Target target = targetOf(wrapper->target);
        if (!target.node) {
            writeLine(m_log, messageLine(NodeAs<Atom>(wrapper->target) ? kAtomWrapper : kOddTarget, {}));
            continue;
        }
        App().StoreWork += wrapper->measuredSize + kStoreBannerSize;
        bool saved = childrenSaved && writeStoreFile(wrapper);
        if (!saved) {
            m_failed.insert(wrapper);
            allSaved = false;
        }
        if (m_log) {
            const char* name = target.isMole ? NameOf(NodeAs<Mole>(target.node)->name) : nullptr;
            long time = target.isMole ? NodeAs<Mole>(target.node)->madeTime : 0;
            const char* file = *target.fileName ? *target.fileName : "";
            writeLine(m_log, messageLine(target.isMole ? kMoleLine : kContmoleLine,
                                         {long(wrapper->measuredSize + kStoreBannerSize), name ? name : "", file, time}));
        }
    }
    return allSaved;
}

void releaseAtoms(Node* node) {
    if (Mole* mole = NodeAs<Mole>(node)) {
        mole->atoms = ReleaseChain(mole->atoms);
        mole->spentContmoles = ReleaseChain(mole->spentContmoles);
        mole->imageBuffer = ReleaseImageBuffer(mole->imageBuffer);
    }
}

void markFreed(Node* wrappers, std::set<Fakemole*>& freed) {
    for (Node* node = wrappers; node; node = node->next)
        if (Fakemole* wrapper = NodeAs<Fakemole>(node)) {
            freed.insert(wrapper);
            markFreed(wrapper->wrappers, freed);
        }
}

// The continuation files a rewritten Mole was loaded from: its new file names new ones, so
// nothing refers to these any more.
void collectSpentFiles(Fakemole* wrapper, std::vector<std::string>& files) {
    Mole* mole = NodeAs<Mole>(wrapper->target);
    if (mole && !mole->keep)
        for (Node* node = mole->spentContmoles; node; node = node->next)
            if (Contmole* cont = NodeAs<Contmole>(node); cont && cont->fileName &&
                !(mole->fileName && std::string(mole->fileName) == cont->fileName))
                files.push_back(cont->fileName);
    for (Node* node = wrapper->wrappers; node; node = node->next)
        if (Fakemole* child = NodeAs<Fakemole>(node)) collectSpentFiles(child, files);
}

// A saved Mole lets its Atoms go (AtomsOf reads them back), and everything below it goes
// with them; one that was not saved, or is kept, holds on to them.
void TreeSaver::settle(Node* wrappers) {
    for (Node* node = wrappers; node; node = node->next) {
        Fakemole* wrapper = NodeAs<Fakemole>(node);
        if (!wrapper) continue;
        Target target = targetOf(wrapper->target);
        if (target.isMole && !target.keep && !m_failed.count(wrapper)) {
            std::vector<std::string> spentFiles;
            collectSpentFiles(wrapper, spentFiles);
            markFreed(wrapper->wrappers, m_freed);
            m_freed.insert(wrapper);
            releaseAtoms(target.node);
            for (const std::string& file : spentFiles) std::remove(ResolvePath(file).c_str());
            continue;
        }
        settle(wrapper->wrappers);
    }
}

// The splits under a Mole that keeps its Atoms are taken back, so its list is whole again;
// the continuation files this save made for it are removed.
void TreeSaver::undoSplits() {
    for (auto split = m_splits.rbegin(); split != m_splits.rend(); ++split) {
        if (m_freed.count(split->root)) continue;
        split->before->next = split->cont->atoms;
        split->cont->atoms = nullptr;
        split->cont->next = nullptr;
        if (split->cont->fileName) std::remove(ResolvePath(split->cont->fileName).c_str());
        ReleaseChain(split->cont);
    }
    m_splits.clear();
}

void clearTargets(Node* wrappers) {
    for (Node* node = wrappers; node; node = node->next)
        if (Fakemole* wrapper = NodeAs<Fakemole>(node)) {
            wrapper->target = nullptr;
            clearTargets(wrapper->wrappers);
        }
}

bool TreeSaver::writeDatabaseFile(Node* tree) {
    AppContext& app = App();
    app.ImageCursor = kStoreBannerSize;
    MeasureChain(tree);
    if (app.ImageCursor > kStoreFileLimit) {
        std::string line = messageLine(kMoleTooLarge, {long(app.ImageCursor)});
        if (m_log) writeLine(m_log, line);
        else AppendToLog(line);
        return false;
    }
    FileHandle* file = OpenFile(kDatabaseName, kModeReplace, 4096);
    if (!file) return false;
    WriteFile(file, kStoreBanner, kStoreBannerSize);
    FileSink sink(file);
    int written = WriteChain(sink, tree);
    return CloseFileChecked(file) && written;
}

// After "database" was replaced: the files in "data" that the replaced one named and the
// new one does not hold nothing the store needs. Only whole answers are trusted, and only
// files directly in "data" go: a damaged or forged database cannot remove anything else.
void removeReplacedFiles(const std::set<std::string>& before) {
    std::set<std::string> after;
    if (before.empty() || !StoreFilesNamed(kDatabaseName, after)) return;
    std::error_code error;
    const std::filesystem::path data = std::filesystem::weakly_canonical(ResolvePath(kDataDirectory), error);
    if (error) return;
    for (const std::string& file : before)
        if (!after.count(file) && std::filesystem::path(file).parent_path() == data) std::filesystem::remove(file, error);
}

int TreeSaver::save(Node* tree, bool writeDatabase) {
    std::set<std::string> replaced;
    if (writeDatabase) StoreFilesNamed(kDatabaseName, replaced);
    Node* wrappers = plan(tree);
    for (Node* node = wrappers; node; node = node->next)
        if (Fakemole* wrapper = NodeAs<Fakemole>(node)) split(wrapper, wrapper);
    App().StoreWork = 0;
    bool ok = !m_allocationFailed && reserveNames(wrappers);
    if (!writeAll(wrappers, 0)) ok = false;
    settle(wrappers);
    undoSplits();
    if (m_log) writeLine(m_log, messageLine(kTotalLine, {long(App().StoreWork)}));
    // "database" names every Mole's file: with any Mole unsaved it stays as it was, and the
    // unsaved Atoms stay in memory.
    bool databaseWritten = writeDatabase && ok && writeDatabaseFile(tree);
    clearTargets(wrappers);
    ReleaseChain(wrappers);
    if (!writeDatabase) return ok ? 1 : 0;
    if (!databaseWritten) return 0;
    // An empty tree is stored as the banner alone, which loads as no tree.
    const bool empty = tree == nullptr;
    if (LoadDatabase() != 1 && !empty) return 0;
    removeReplacedFiles(replaced);
    return 1;
}

}  // namespace

int SaveTree(FileHandle* log, Node* tree) { return TreeSaver(log).save(tree, log != nullptr); }

int SaveTreeAndDatabase(FileHandle* log, Node* tree) { return TreeSaver(log).save(tree, true); }

}  // namespace taskora
