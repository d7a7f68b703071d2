#include "core/binary_store.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/image_loader.h"
#include "core/memory_manager.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/text_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace taskora {

const char kStoreBanner[kStoreBannerSize + 1] = "TASKORA node store 1.0\r\n";
static_assert(sizeof(kStoreBanner) == kStoreBannerSize + 1, "the banner is 24 bytes");

namespace {

const char kDatabaseName[] = "database";

// What a Mole and a Contmole share for loading.
struct StoreSlots {
    char* fileName = nullptr;
    ImageBuffer** image = nullptr;
    Node** atoms = nullptr;
    Node** spent = nullptr;  // a Mole's spent Contmoles; null for a Contmole
};

bool slotsOf(Node* node, StoreSlots& slots) {
    if (Mole* mole = NodeAs<Mole>(node)) {
        slots = {mole->fileName, &mole->imageBuffer, &mole->atoms, &mole->spentContmoles};
        return true;
    }
    if (Contmole* cont = NodeAs<Contmole>(node)) {
        slots = {cont->fileName, &cont->imageBuffer, &cont->atoms, nullptr};
        return true;
    }
    return false;
}

// Which file a store file is, whatever name it was reached by: a ring of store files is
// the same file met again.
struct StoreFileId {
    dev_t device = 0;
    ino_t inode = 0;
    long long modified = 0;  // nanoseconds: an inode given to a new file is another file
    long size = 0;
    bool operator<(const StoreFileId& other) const {
        return std::tie(device, inode, modified, size) < std::tie(other.device, other.inode, other.modified, other.size);
    }
};

// A store file opened for one load: its descriptor, size (-1 when it is not a regular file)
// and identity.
struct OpenStore {
    int fd = -1;
    long size = -1;
    StoreFileId id;
    ~OpenStore() {
        if (fd >= 0) ::close(fd);
    }
};

// The store files whose images are alive. A file is loaded into one image at a time: one
// already loaded (a Mole naming its own file, files naming each other in a ring) is a
// damaged store, refused, so that no walk of the tree can go round for ever.
struct LoadedStores {
    std::map<const ImageBuffer*, StoreFileId> images;
    std::map<StoreFileId, const ImageBuffer*> files;
};

LoadedStores& loadedStores() {
    static LoadedStores* stores = new LoadedStores;  // outlives every image released at exit
    return *stores;
}

// A tree is restored from dozens of store files, so each costs one open, one fstat and one
// read straight into its image: the name is tried as written before the case-insensitive
// lookup, and nothing passes through a file buffer. Non-blocking, so that a FIFO named like
// a store file cannot hang the start-up.
bool openStore(const char* name, OpenStore& store) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    store.fd = ::open(NativePath(name).c_str(), flags);
    if (store.fd < 0 && errno == ENOENT) store.fd = ::open(ResolvePath(name).c_str(), flags);
    if (store.fd < 0) return false;
    struct stat info;
    if (::fstat(store.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    store.size = long(info.st_size);
    store.id = {info.st_dev, info.st_ino, (long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec, store.size};
    return true;
}

bool readAll(int fd, char* target, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, target + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += uint32_t(got);
    }
    return true;
}

// Whether image is the main tree's: the image of "database" or of a Mole or continuation
// in the main tree as it stands in memory (nothing is loaded to find out).
bool imageInMainTree(const ImageBuffer* image) {
    if (image == App().StoreImage) return true;
    std::vector<Node*> lists{App().DefinitionRoot};
    while (!lists.empty()) {
        Node* node = lists.back();
        lists.pop_back();
        for (; node; node = node->next) {
            if (Atom* atom = NodeAs<Atom>(node)) {
                lists.push_back(atom->children);
            } else if (Mole* mole = NodeAs<Mole>(node)) {
                if (mole->imageBuffer == image) return true;
                lists.push_back(mole->atoms);
                lists.push_back(mole->spentContmoles);
            } else if (Contmole* cont = NodeAs<Contmole>(node)) {
                if (cont->imageBuffer == image) return true;
                lists.push_back(cont->atoms);
            }
        }
    }
    return false;
}

// Reads a whole store file into a fresh image and builds its node list; null image when
// the file is 24 bytes or less, too large, unreadable or damaged. Only a Mole's store file
// may end with a continuation, never "database".
ImageBuffer* loadStoreFile(const char* name, const OpenStore& store, MemTag tag, Node** list) {
    *list = nullptr;
    if (store.size <= long(kStoreBannerSize) || store.size > long(kMaxImageSize)) return nullptr;
    if (auto found = loadedStores().files.find(store.id); found != loadedStores().files.end()) {
        if (imageInMainTree(found->second)) {
            AppendToLog(std::string("store file ") + name + " is already loaded (a ring of store files) and was not loaded again\r\n");
            return nullptr;
        }
        ForgetStoreImage(found->second);  // a tree given up without being released
    }
    ImageBuffer* image = CreateImageBuffer(uint32_t(store.size), tag);
    if (!image) return nullptr;
    if (!readAll(store.fd, image->bytes, uint32_t(store.size))) return ReleaseImageBuffer(image);
    int status = 0;
    Node* loaded = LoadStoreImage(image, kStoreBannerSize, tag != kTagDatabaseImage, &status);
    if (!status) {
        AppendToLog(std::string("store file ") + name + " is damaged and was not loaded\r\n");
        return ReleaseImageBuffer(image);
    }
    *list = loaded;
    loadedStores().images[image] = store.id;
    loadedStores().files[store.id] = image;
    return image;
}

uint32_t roundedText(const char* text) { return text ? StoredTextSizeOf(text) : 0; }

}  // namespace

void ForgetStoreImage(const ImageBuffer* image) {
    LoadedStores& loaded = loadedStores();
    auto found = loaded.images.find(image);
    if (found == loaded.images.end()) return;
    loaded.files.erase(found->second);
    loaded.images.erase(found);
}

uint32_t MeasureNode(Node* node) {
    if (Mole* mole = NodeAs<Mole>(node)) return 60 + roundedText(mole->fileName);
    if (Contmole* cont = NodeAs<Contmole>(node)) return 52 + roundedText(cont->fileName);
    if (Atom* atom = NodeAs<Atom>(node)) return 42 + roundedText(atom->value) + MeasureSize(atom->children);
    return 0;
}

uint32_t MeasureSize(Node* list) {
    uint32_t total = 0;
    for (Node* node = list; node; node = node->next) {
        total += MeasureNode(node);
        if (NodeAs<Contmole>(node)) break;
    }
    return total;
}

int StoreFilesNamed(const char* name, std::set<std::string>& files) {
    int whole = 1;
    std::vector<std::string> pending{name};
    std::set<std::string> seen;
    while (!pending.empty()) {
        std::string file = pending.back();
        pending.pop_back();
        OpenStore store;
        if (!openStore(file.c_str(), store)) {
            if (file != name) whole = 0;  // no database at all names nothing
            continue;
        }
        std::error_code error;
        std::string canonical = std::filesystem::weakly_canonical(ResolvePath(file.c_str()), error).string();
        if (error || !seen.insert(canonical).second) continue;
        if (file != name) files.insert(canonical);
        if (store.size <= long(kStoreBannerSize)) continue;
        ImageBuffer* image = store.size <= long(kMaxImageSize) ? CreateImageBuffer(uint32_t(store.size), kTagMoleImage) : nullptr;
        int status = 0;
        Node* list = image && readAll(store.fd, image->bytes, uint32_t(store.size))
                         ? LoadImageChain(image, kStoreBannerSize, &status)
                         : nullptr;
        if (!status) whole = 0;
        std::vector<Node*> lists{list};
        while (!lists.empty()) {
            Node* node = lists.back();
            lists.pop_back();
            for (; node; node = node->next) {
                if (Atom* atom = NodeAs<Atom>(node)) lists.push_back(atom->children);
                else if (Mole* mole = NodeAs<Mole>(node); mole && mole->fileName) pending.push_back(mole->fileName);
                else if (Contmole* cont = NodeAs<Contmole>(node); cont && cont->fileName) pending.push_back(cont->fileName);
            }
        }
        ReleaseChain(list);
        ReleaseImageBuffer(image);
    }
    return whole;
}

int LoadDatabase() {
    OpenStore store;
    if (!openStore(kDatabaseName, store)) return 0;  // no such regular file: nothing changes
    AppContext& app = App();
    app.DefinitionRoot = ReleaseChain(app.DefinitionRoot);
    app.StoreImage = ReleaseImageBuffer(app.StoreImage);
    Node* tree = nullptr;
    ImageBuffer* image = loadStoreFile(kDatabaseName, store, kTagDatabaseImage, &tree);
    if (!image) return 0;
    app.StoreImage = image;
    app.DefinitionRoot = tree;
    return 1;
}

int LoadMoleAtoms(Node* node) {
    StoreSlots slots;
    if (!slotsOf(node, slots) || !slots.fileName) return 0;
    OpenStore store;
    if (!openStore(slots.fileName, store)) return 0;
    // The spent Contmoles' images hold part of the Atoms being replaced.
    *slots.atoms = ReleaseChain(*slots.atoms);
    if (slots.spent) *slots.spent = ReleaseChain(*slots.spent);
    *slots.image = ReleaseImageBuffer(*slots.image);
    Node* list = nullptr;
    ImageBuffer* image = loadStoreFile(slots.fileName, store, kTagMoleImage, &list);
    if (!image) return 0;
    *slots.image = image;
    *slots.atoms = list;
    return 1;
}

Node* LoadJoinedAtoms(Mole* mole) {
    if (!mole || !LoadMoleAtoms(mole)) return mole ? mole->atoms : nullptr;
    // Damaged files may name one another in a ring; each file is joined at most once.
    std::set<std::string> joined{mole->fileName};
    Node* before = nullptr;
    Node* last = mole->atoms;
    while (last) {
        while (last->next) {
            before = last;
            last = last->next;
        }
        Contmole* cont = NodeAs<Contmole>(last);
        if (!cont || !cont->fileName || !joined.insert(cont->fileName).second) break;
        if (!LoadMoleAtoms(cont)) break;
        // A Contmole that is the whole list gives the Mole its Atoms outright.
        if (before) before->next = cont->atoms;
        else mole->atoms = cont->atoms;
        last = cont->atoms;
        cont->atoms = nullptr;
        cont->next = mole->spentContmoles;
        mole->spentContmoles = cont;
        if (!last) break;
    }
    return mole->atoms;
}

}  // namespace taskora
