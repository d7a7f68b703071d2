#include "messaging/floppy_transfer.h"

#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/native_path.h"
#include "core/node.h"
#include "messaging/message_writers.h"

#include <cstdio>
#include <string>

namespace taskora {

namespace {

const uint32_t kPiece = 512;
MovePieceHook g_pieceHook = nullptr;

int deleteFile(const char* path) { return std::remove(ResolvePath(path).c_str()) == 0 ? 1 : 0; }

// Copies source into the temporary of target; 1 when target is in place.
int copyInto(const char* source, const char* target) {
    FileHandle* out = OpenFile(target, kModeWriteNew, 2048);
    if (!out) return -1;
    if (FileHandle* in = OpenFile(source, kModeRead, kPiece)) {
        char piece[kPiece];
        while (uint32_t got = ReadFile(in, piece, kPiece)) {
            WriteFile(out, piece, got);
            if (g_pieceHook) g_pieceHook(source);
        }
        CloseFile(in);
    }
    return CloseFileChecked(out);
}

// One file: 1 when it was moved.
int moveOne(const char* source, const char* targetDirectory) {
    std::string targetName = LockFreshName(targetDirectory, lock_reason::kFloppyWrite);
    if (targetName.empty()) return 0;
    const char* target = targetName.c_str();
    if (!CreateLock(source, lock_reason::kFloppyRead)) {
        RemoveLock(target);
        return 0;
    }
    if (FileSize(source) < 0) {  // taken by another reader since it was listed
        RemoveLock(source);
        RemoveLock(target);
        return 0;
    }
    int placed = copyInto(source, target);
    if (placed < 0) {
        RemoveLock(source);
        RemoveLock(target);
        return 0;
    }
    long copied = FileSize(target), original = FileSize(source);
    if (placed == 1 && copied >= 0 && copied == original) {
        // A source that cannot be deleted (a write-protected floppy) would arrive twice:
        // take the copy back instead.
        int moved = deleteFile(source);
        if (!moved) deleteFile(target);
        RemoveLock(source);
        RemoveLock(target);
        return moved;
    }
    // The copy is not whole: the source stays, and the copy keeps its lock so that no
    // reader on the other side takes it.
    RemoveLock(source);
    return 0;
}

}  // namespace

int MoveFiles(const char* source, const char* target) {
    if (!source || !*source || !target || !*target) return 0;
    Node* list = ListReadableFiles(source);
    int moved = 0;
    for (Node* entry = list; entry; entry = entry->next)
        if (const char* path = EntryPath(entry)) moved += moveOne(path, target);
    ReleaseFileList(list);
    return moved;
}

void SetMovePieceHook(MovePieceHook hook) { g_pieceHook = hook; }

}  // namespace taskora
