// Delivery into the local mail folder.
#include "MailSink.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace qx::alert {

namespace {

// Loops because write may take fewer bytes than asked: of 10000 bytes it may take 4096, and the
// next round starts at that offset. Empty text succeeds without a call.
bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as failure too, else the loop could spin without progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

MaildirSink::MaildirSink(std::string folder) : m_folder(std::move(folder)) {}

std::string MaildirSink::Describe() const {
    return "local mail folder " + m_folder;
}

// The addresses are unnamed because the file name alone decides where the mail goes. On failure
// `permanent` stays false.
SendResult MaildirSink::Send(const std::string&, const std::string&, const std::string& text,
                             const std::string& name, bool) {
    SendResult r;
    std::error_code ec;
    // Errors are not checked here: a folder that could not be made shows when the file is opened.
    for (const char* sub : {"tmp", "new", "cur"})
        std::filesystem::create_directories(std::filesystem::path(m_folder) / sub, ec);
    // Mail readers expect LF line ends in a Maildir.
    std::string lf;
    lf.reserve(text.size());
    // Drops a CR only when LF follows: "a\r\nb" becomes "a\nb", while a lone CR stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    const std::string tmp = m_folder + "/tmp/" + name, final = m_folder + "/new/" + name;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The data must be on disk before the rename, or a crash could leave a name in new/ with
    // incomplete contents.
    bool ok = fd >= 0 && WriteAll(fd, lf) && ::fsync(fd) == 0;
    // Taken before close, which may change errno.
    int saved = errno;
    if (fd >= 0)
        ::close(fd);
    if (ok && ::rename(tmp.c_str(), final.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (ok) {
        // Syncing the folder makes the rename itself last through a power loss.
        int dir = ::open((m_folder + "/new").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        r.ok = true;
        r.answer = "written to " + final;
    } else {
        ::unlink(tmp.c_str());
        r.answer = "cannot write " + tmp + ": " + std::strerror(saved);
    }
    return r;
}

} // namespace qx::alert
