// File transfer of the modem link: <PUTFILE> received and sent, the push of waiting
// message files, and giving up a transfer.
#include "output/link/modem_engine.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/native_path.h"
#include "output/link/modem_paths.h"
#include "output/link/modem_tokens.h"
#include "output/link/packet_codec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace taskora {

namespace {

constexpr uint32_t kTransferBuffer = 1024;

// Closes a file opened for writing without putting it in place, and deletes its temporary.
FileHandle* discardWritten(FileHandle* file) {
    if (!file) return nullptr;
    std::string temporary = file->openedName ? file->openedName : "";
    file->ok = 0;
    CloseFile(file);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return nullptr;
}

FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

FileStamp stampOfPath(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? stampOf(info) : FileStamp{};
}

FileStamp stampOfHandle(const FileHandle* file) {
    struct stat info;
    return ::fstat(file->systemHandle, &info) == 0 ? stampOf(info) : FileStamp{};
}

// How many bytes of a chunk may go as one data packet. A receiver takes a packet that is
// exactly one of its tokens, or that begins with a request, for what it says rather than
// for content: such a chunk is cut short and the rest goes with the next one.
int sendableLength(const char* bytes, int count) {
    if (count <= 1) return count;
    for (const char* token : {kTokenQuit, kTokenEndOfFile, kTokenError, kTokenWakeUp})
        if (size_t(count) == std::strlen(token) && std::memcmp(bytes, token, size_t(count)) == 0) return count - 1;
    for (const char* request : {kTokenPutFile, kTokenDirectory}) {
        size_t length = std::strlen(request);
        if (size_t(count) >= length && std::memcmp(bytes, request, length) == 0) return 1;
    }
    return count;
}

}  // namespace

// ---- receiving ---------------------------------------------------------------------------

void ModemEngine::beginReceive(const std::string& peerName) {
    show(peerName);
    std::string path = confinedFilePath(m_workDir, peerName);
    if (path.empty()) {
        logRefusedPath(kTokenPutFile, peerName);
        reply(kTokenEndOfFile);
        return;
    }
    std::string lockName = LatinPath(path);
    if (!CreateLock(lockName.c_str(), peerName.c_str())) {
        reply(kTokenEndOfFile);
        return;
    }
    m_file = OpenNativeFile(path, kModeReplace, kTransferBuffer);
    if (!m_file) {
        RemoveLock(lockName.c_str());
        reply(kTokenEndOfFile);
        return;
    }
    m_receiving = true;
    m_fileName = path;
    m_lockName = lockName;
    setState(LinkState::ReceivingFile);
    reply(kTokenOk);
}

// Tokens are recognised here only when the packet is the token alone: a data chunk that
// merely begins with one is file content.
void ModemEngine::onReceivingFilePacket() {
    if (packetIs(kTokenQuit)) {
        // The sender gave up: the partial file must not take the real name.
        discardReceive();
        setState(LinkState::Listening);
    } else if (packetIs(kTokenEndOfFile)) {
        int placed = CloseFileChecked(m_file);
        m_file = nullptr;
        if (!placed) AppendToLog("Modem link: could not put in place " + LatinPath(m_fileName) + "\r\n");
        RemoveLock(m_lockName.c_str());
        m_receiving = false;
        m_fileName.clear();
        setState(LinkState::Connected);
        reply(placed ? kTokenEndOfFile : kTokenError);
    } else if (packetIs(kTokenWakeUp) || packetStartsWith(kTokenPutFile) || packetStartsWith(kTokenDirectory)) {
        // The sender has left the transfer without our hearing of it (its "<QUITQUITQUIT>"
        // or our "<END OF FILE>" was lost): what came so far is no whole file, and what comes
        // now is no content of it but a request of its own.
        discardReceive();
        setState(LinkState::Connected);
        onConnectedPacket();
    } else if (packetIs(kTokenError)) {
        // Our last reply did not arrive whole; the chunk it answered was written already.
        sendToken(m_lastReply.empty() ? std::string(kTokenOk) : m_lastReply);
    } else if (packetPlainLength(m_packet) == 0) {
        // A sender never sends an empty chunk: this is a stray '@' pair from the line.
        onBadFrame();
    } else {
        WriteFile(m_file, packetPlain(m_packet), uint32_t(packetPlainLength(m_packet)));
        reply(kTokenOk);
    }
}

void ModemEngine::discardReceive() {
    if (!m_receiving) return;
    m_file = discardWritten(m_file);
    RemoveLock(m_lockName.c_str());
    m_receiving = false;
    m_fileName.clear();
    m_lockName.clear();
}

// ---- sending -----------------------------------------------------------------------------

int ModemEngine::sendFile(const std::string& nativePath) {
    if (!linkUp() || nativePath.empty() || inExchange()) return 0;
    abandonTransfer();
    return beginSend(nativePath);
}

int ModemEngine::beginSend(const std::string& nativePath) {
    std::string name = peerPathOf(m_workDir, nativePath);
    if (name.empty() || name.size() > kModemFileNameMax) {
        AppendToLog("Modem link: name too long to send, skipped " + LatinPath(nativePath) + "\r\n");
        return 0;
    }
    FileHandle* file = OpenNativeFile(nativePath, kModeRead, kTransferBuffer);
    if (!file) return 0;
    m_file = file;
    m_receiving = false;
    m_fileName = nativePath;
    m_sendStamp = stampOfHandle(file);
    m_readBytes = 0;
    m_chunkLength = 0;
    m_carried.clear();
    m_endSent = false;
    setState(LinkState::SendingFile);
    m_lastSent = kTokenPutFile + name;
    sendToken(m_lastSent);
    return 1;
}

int ModemEngine::pushNextMessageFile() {
    if (!linkUp() || inExchange()) return 0;
    std::string directory = ResolveNativePath(m_workDir + "/viesti");
    for (const std::string& file : listRegularFiles(directory, true)) {
        std::string name = peerPathOf(m_workDir, file);
        if (name.size() > kModemFileNameMax) {
            AppendToLog("Modem link: name too long to send, skipped " + LatinPath(file) + "\r\n");
            continue;
        }
        abandonTransfer();
        return beginSend(file);
    }
    return 0;
}

void ModemEngine::onSendingFilePacket() {
    if (packetStartsWith(kTokenQuit)) {
        show(packetText());
        finishSend(false);
        setState(LinkState::Listening);
    } else if (packetStartsWith(kTokenOk) && !m_endSent) {
        sendNextChunk();
    } else if (packetStartsWith(kTokenError)) {
        show(packetText());
        if (!m_endSent) {
            sendToken(m_lastSent);
            return;
        }
        // The receiver could not put its copy in place, or our "<END OF FILE>" reached it
        // spoiled and it is still receiving.
        giveUpSend();
    } else if (packetStartsWith(kTokenEndOfFile)) {
        show(packetText());
        finishSend(m_endSent);
        setState(LinkState::Connected);
    } else {
        show(" " + packetText());
    }
}

void ModemEngine::sendNextChunk() {
    int carried = int(m_carried.size());
    if (carried) std::memcpy(m_chunk, m_carried.data(), size_t(carried));
    m_carried.clear();
    int read = int(ReadFile(m_file, m_chunk + carried, uint32_t(kModemChunkSize - carried)));
    m_readBytes += read;
    m_chunkLength = carried + read;
    int now = sendableLength(m_chunk, m_chunkLength);
    if (now < m_chunkLength) {
        m_carried.assign(m_chunk + now, size_t(m_chunkLength - now));
        m_chunkLength = now;
    }
    if (m_chunkLength > 0) {
        m_lastSent.assign(m_chunk, size_t(m_chunkLength));
        sendBytes(m_chunk, m_chunkLength);
        return;
    }
    // The file layer ends a read at a read error as at the end of the file: a copy that
    // falls short must not be put in place for ours to be deleted.
    if (m_readBytes != m_sendStamp.size) {
        AppendToLog("Modem link: could not read all of " + LatinPath(m_fileName) + ", kept\r\n");
        giveUpSend();
        return;
    }
    // The file is kept until the receiver confirms it has put its copy in place.
    m_file = CloseFile(m_file);
    m_endSent = true;
    m_lastSent = kTokenEndOfFile;
    sendToken(m_lastSent);
}

void ModemEngine::finishSend(bool delivered) {
    m_file = CloseFile(m_file);
    if (delivered && !m_fileName.empty()) {
        // A file rewritten while it was on its way holds what the peer has not got.
        if (stampOfPath(m_fileName) != m_sendStamp)
            AppendToLog("Modem link: " + LatinPath(m_fileName) + " changed while it was sent, kept\r\n");
        else if (::unlink(m_fileName.c_str()) != 0)
            AppendToLog("Modem link: could not delete sent file " + LatinPath(m_fileName) + "\r\n");
    }
    App().ModemSending = 0;
    m_fileName.clear();
    m_endSent = false;
    m_chunkLength = 0;
}

// Ends a send whose file stays for another try. The peer is told to give up, so that a
// receive still open there cannot take the next push as content, and the next tick wakes
// it before pushing again.
void ModemEngine::giveUpSend() {
    finishSend(false);
    setState(LinkState::Connected);
    sendToken(kTokenQuit);
    App().ModemAwake = 0;
}

void ModemEngine::abandonTransfer() {
    if (m_receiving) {
        discardReceive();
    } else if (m_file || m_state == LinkState::SendingFile) {
        finishSend(false);
    }
}

}  // namespace taskora
