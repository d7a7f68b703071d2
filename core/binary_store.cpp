#include "core/binary_store.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/memory_manager.h"
#include "core/node.h"
#include "core/text_helpers.h"

#include <set>
#include <string>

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

// ReadWholeFile with a buffer the size of the file: one read, not one per 4 KB.
int readWhole(const char* name, char* target, uint32_t size) {
    FileHandle* file = OpenFile(name, kModeRead, size);
    if (!file) return ReadWholeFile(name, target, size);
    uint32_t count = ReadFile(file, target, size);
    CloseFile(file);
    return count == size ? 1 : 0;
}

// Reads a whole store file into a fresh image and builds its node list; null image when
// the file is missing, 24 bytes or less, too large, unreadable or damaged.
ImageBuffer* loadStoreFile(const char* name, long size, MemTag tag, Node** list) {
    *list = nullptr;
    if (size <= long(kStoreBannerSize) || size > long(kMaxImageSize)) return nullptr;
    ImageBuffer* image = CreateImageBuffer(uint32_t(size), tag);
    if (!image) return nullptr;
    if (!readWhole(name, image->bytes, uint32_t(size))) return ReleaseImageBuffer(image);
    int status = 0;
    Node* loaded = LoadImageChain(image, kStoreBannerSize, &status);
    if (!status) {
        AppendToLog(std::string("store file ") + name + " is damaged and was not loaded\r\n");
        return ReleaseImageBuffer(image);
    }
    *list = loaded;
    return image;
}

uint32_t roundedText(const char* text) { return text ? StoredTextSizeOf(text) : 0; }

// The estimate of one node; *ends is set when the node ends its list.
uint32_t measureOne(Node* node, bool* ends) {
    *ends = false;
    if (Mole* mole = NodeAs<Mole>(node)) return 60 + roundedText(mole->fileName);
    if (Contmole* cont = NodeAs<Contmole>(node)) {
        *ends = true;
        return 52 + roundedText(cont->fileName);
    }
    if (Atom* atom = NodeAs<Atom>(node)) return 42 + roundedText(atom->value) + MeasureSize(atom->children);
    return 0;
}

}  // namespace

uint32_t MeasureSize(Node* list) {
    uint32_t total = 0;
    for (Node* node = list; node; node = node->next) {
        bool ends = false;
        total += measureOne(node, &ends);
        if (ends) break;
    }
    return total;
}

int LoadDatabase() {
    long size = FileSize(kDatabaseName);
    if (size < 0) return 0;  // no such regular file: nothing changes
    AppContext& app = App();
    app.DefinitionRoot = ReleaseChain(app.DefinitionRoot);
    app.StoreImage = ReleaseImageBuffer(static_cast<ImageBuffer*>(app.StoreImage));
    Node* tree = nullptr;
    ImageBuffer* image = loadStoreFile(kDatabaseName, size, kTagDatabaseImage, &tree);
    if (!image) return 0;
    app.StoreImage = image;
    app.DefinitionRoot = tree;
    return 1;
}

int LoadMoleAtoms(Node* node) {
    StoreSlots slots;
    if (!slotsOf(node, slots) || !slots.fileName) return 0;
    long size = FileSize(slots.fileName);
    if (size < 0) return 0;
    // The spent Contmoles' images hold part of the Atoms being replaced.
    *slots.atoms = ReleaseChain(*slots.atoms);
    if (slots.spent) *slots.spent = ReleaseChain(*slots.spent);
    *slots.image = ReleaseImageBuffer(*slots.image);
    Node* list = nullptr;
    ImageBuffer* image = loadStoreFile(slots.fileName, size, kTagMoleImage, &list);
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
