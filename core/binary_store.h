// The binary node store: the definition tree kept on disk as images of its node records,
// so that a whole tree comes back with one read and no parsing.
//
// The file "database" in the working directory holds the main tree's top level (Moles with
// the names of their store files, and loose Atoms); each Mole keeps its Atoms in a store
// file of its own in the directory "data", loaded the first time they are asked for
// (AtomsOf). A Mole emptied after its Atoms were loaded keeps their image: that says
// "loaded, now empty", so AtomsOf does not read the file again and the next save writes it
// empty. A store file is a 24-byte banner followed by the image of one node list laid
// out from offset 24. A Mole too large for one file ends its list with a Contmole whose own
// file holds the rest. No store file may exceed 64,000 bytes (the single-read limit).
//
// Loading goes through the checked image loader: a damaged or truncated file is rejected
// whole (its Mole shows no Atoms), never read out of bounds. A store file is loaded into
// one image at a time: a file already loaded (a Mole naming its own file or one of the
// files above it, continuations in a ring) is a damaged store and is not loaded again.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace taskora {

struct Node;
struct Mole;
struct FileHandle;
struct ImageBuffer;

// Allocation tags of the store.
enum StoreTag : uint16_t {
    kTagDatabaseImage = 8463,
    kTagMoleImage = 7301,
    kTagSplitContmole = 5001,
    kTagSplitWrapper = 5002,
    kTagSaveWrapper = 7541,
};

// The banner every store file begins with (not terminated on disk).
inline constexpr uint32_t kStoreBannerSize = 24;
extern const char kStoreBanner[kStoreBannerSize + 1];

// Store files are split when their Atoms measure more than this...
inline constexpr uint32_t kStoreSplitSize = 32000;
// ...and a file larger than this is never written, as it could not be read back.
inline constexpr uint32_t kStoreFileLimit = 64000;

// Replaces the main tree (AppContext DefinitionRoot) with the contents of "database" in
// the working directory. Yields 1 when it did; 0 when there is no such regular file
// (nothing changes), or it is empty, damaged or unreadable (the main tree is then empty).
// The start-up reads the environment files only when this yields 0.
[[nodiscard]] int LoadDatabase();

// Loads the Atoms of a Mole or Contmole from its store file, replacing those in memory.
// Yields 1 when they were loaded; 0 (no Atoms) when it has no file name, the file is
// missing, unreadable, 24 bytes or less, or damaged.
[[nodiscard]] int LoadMoleAtoms(Node* node);

// What AtomsOf does for a Mole whose Atoms are not in memory: loads them and joins on the
// Atoms of each Contmole that ends the list, keeping spent Contmoles in the Mole's spent
// list (their image buffers hold the joined Atoms). A Contmole that cannot be loaded stays
// at the end of the list. Yields the Mole's Atoms (null when none could be loaded).
[[nodiscard]] Node* LoadJoinedAtoms(Mole* mole);

// The quick size estimate used to split Moles: a Mole counts 60 + its rounded file name, a
// Contmole 52 + its rounded file name and ends the list, an Atom 42 + its rounded value +
// the estimate of its children.
uint32_t MeasureSize(Node* list);
// The estimate of one node alone (a Contmole's without ending anything).
uint32_t MeasureNode(Node* node);

// The store files the store file name (normally "database") names, directly and through
// the files those name, as native paths made canonical. Yields 1 when every file named
// was read; 0 when one could not be (files then lacks what it would have named). A file
// is not loaded for this and nothing is registered as loaded.
int StoreFilesNamed(const char* name, std::set<std::string>& files);

// Called by ReleaseImageBuffer: the store file of a released image may be loaded again.
void ForgetStoreImage(const ImageBuffer* image);

// Saves tree (normally the main tree): every Mole whose Atoms are in memory, or that has no
// store file yet, gets its Atoms written to its store file in "data" (a new Mole first
// reserves a fresh name there), split into Contmole files beyond 32,000 estimated bytes,
// and its Atoms are released (AtomsOf reads them back). Moles whose keep flag is set are
// left alone. With a log (a file open for writing) every file is reported on it and
// "database" is written too and then loaded as the new main tree.
// Yields 1 when every file was written (and, with a log, "database" loaded back); 0 when
// any was refused or failed: such a Mole keeps its Atoms in memory, and "database" is then
// not rewritten. After "database" was replaced and loaded back, the files in "data" that
// the replaced one named and the new one does not are removed; nothing else is touched.
// The hourglass (and a beep on failure) is the caller's.
[[nodiscard]] int SaveTree(FileHandle* log, Node* tree);
// As SaveTree, writing "database" whether or not there is a log.
[[nodiscard]] int SaveTreeAndDatabase(FileHandle* log, Node* tree);

}  // namespace taskora
