// Help documents: small definition files whose blocks ("document") hold, in order, the
// texts and the font and margin keys of a page. A document is read into a list of its own
// that its window owns and releases; it never reaches the main tree, where every F1 would
// add another copy.
#pragma once

#include <cstddef>
#include <string>

namespace taskora {

struct Node;

// The page shown for a file that has no help yet, naming fileName, as the lines written to
// such a file (each ended by CR LF).
std::string DefaultHelpDocumentText(const char* fileName);

// Every block of a document text, all passes in order, as one list (null when none).
Node* ParseHelpDocument(const char* text, size_t length);

// How ReadHelpDocument came by its document.
enum class HelpSource {
    kFile,              // the file as it stands, of any size
    kWrittenDefault,    // there was no such file: the default page was written and read back
    kDefaultInMemory,   // the file cannot be read, holds nothing, or the default could not be
                        // written: the default page shown, the file left as it was
};

// Reads the help document fileName (a Latin-1 path as definition files write it). The
// default page is written only where no file of that name exists, so a document that is
// large or cannot be read at the moment is never replaced. Yields the list, which the
// caller releases; null only for a null fileName or when memory runs out.
Node* ReadHelpDocument(const char* fileName, HelpSource* source = nullptr);

}  // namespace taskora
