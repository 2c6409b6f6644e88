#pragma once
// Folders on a disk that misbehaves as a user's might: a small disk that is then filled, or a
// folder made read-only. A real filesystem is mounted where the test may mount one (it runs as
// root); elsewhere a read-only folder falls back to its permissions, and a full disk is not
// available (the test skips).
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class SmallDisk {
public:
    // A disk of `bytes` mounted at `folder` (made when missing); mounted() says whether it is.
    SmallDisk(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        const std::string size = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

    // Writes a file until the disk refuses another byte.
    void fill() {
        std::ofstream out(folder_ / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        out.close();
        // The last partial block: byte by byte.
        std::ofstream rest(folder_ / "filler-end", std::ios::binary);
        while (rest.put('x') && rest.flush()) {
        }
    }

    // Writes a file that leaves about `bytes` of the disk free.
    void leave(size_t bytes) {
        struct statvfs disk {};
        if (::statvfs(folder_.c_str(), &disk) != 0) return;
        const size_t free = static_cast<size_t>(disk.f_bavail) * disk.f_frsize;
        if (free <= bytes) return;
        std::ofstream out(folder_ / "filler", std::ios::binary);
        const std::vector<char> block(free - bytes, 'x');
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// Makes a folder (or a file alone) read-only for as long as it lives: it is mounted again over
// itself read-only where the test may mount, else its permissions are taken away (which binds no
// one running as root: read_only() is then false).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            bound_ = true;
            read_only_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            return;
        }
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        read_only_ = ::geteuid() != 0;
    }
    ~ReadOnlyFolder() {
        if (bound_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        } else {
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool read_only() const { return read_only_; }

private:
    std::filesystem::path folder_;
    bool bound_ = false;
    bool read_only_ = false;
};
