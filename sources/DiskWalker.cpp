#include "DiskWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "FileServices.h"
#include "NameMatcher.h"
#include "ScanController.h"

namespace zentrova {
namespace {

constexpr std::array<std::string_view, 17> kSystemTrees = {
    "/usr",  "/etc",     "/boot",      "/bin",     "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
    "/snap", "/var/lib", "/var/cache", "/var/log", "/proc", "/sys", "/dev",   "/run"};
constexpr std::array<std::string_view, 3> kBrowserFolderWords = {"history", "cookies",
                                                                 "temporary internet files"};
constexpr std::array<std::string_view, 2> kWindowsWords = {"windows", "winnt"};

// Large listings for the usual depths; deeper levels (rare) get small ones so that memory
// stays bounded by the depth limit.
constexpr std::size_t kShallowBuffer = 32 * 1024;
constexpr std::size_t kDeepBuffer = 2 * 1024;
constexpr std::size_t kShallowDepth = 48;
// Deeper folders are treated as folders that cannot be listed. Far beyond PATH_MAX, and
// the open descriptor per level stays within ordinary limits.
constexpr std::size_t kMaxDepth = 4096;

template <std::size_t N>
bool ContainsAny(std::string_view text, const std::array<std::string_view, N>& words) {
    for (std::string_view w : words)
        if (text.find(w) != std::string_view::npos) return true;
    return false;
}

void LowerInto(std::string_view text, std::string& out) {
    out.assign(text);
    for (char& c : out) c = LowerAscii(c);
}

bool InTree(std::string_view path, std::string_view tree) {
    return path.size() >= tree.size() && path.substr(0, tree.size()) == tree &&
           (path.size() == tree.size() || path[tree.size()] == '/');
}

// Identity of the mount a folder belongs to. The mount id also tells bind mounts of the same
// file system apart, which the device number alone cannot.
struct MountIdentity {
    dev_t dev = 0;
    std::uint64_t mountId = 0;
    bool hasMountId = false;
    bool isDir = false;
};

bool IdentifyAt(int dirFd, const char* name, int flags, MountIdentity& out) {
    struct statx sx {};
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MNT_ID, &sx) != 0) {
        // Old kernels and some container filters refuse statx: the device number must do.
        if (errno != ENOSYS && errno != EPERM) return false;
        struct stat st {};
        if (::fstatat(dirFd, name, &st, flags | AT_NO_AUTOMOUNT) != 0) return false;
        out.dev = st.st_dev;
        out.hasMountId = false;
        out.isDir = S_ISDIR(st.st_mode);
        return true;
    }
    out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.hasMountId = (sx.stx_mask & STATX_MNT_ID) != 0;
    out.mountId = sx.stx_mnt_id;
    out.isDir = S_ISDIR(sx.stx_mode);
    return true;
}

}  // namespace

SystemFolders FindWindowsFolder() {
    SystemFolders folders;
    folders.trees.assign(kSystemTrees.begin(), kSystemTrees.end());
    return folders;
}

std::string WindowsWord(std::string_view windowsFolder) {
    const std::size_t sep = windowsFolder.find_first_of("\\/");
    if (sep == std::string_view::npos) return {};
    std::string word;
    LowerInto(windowsFolder.substr(sep + 1), word);
    return word;
}

struct DiskWalker::Level {
    int fd = -1;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t length = 0;  // bytes of the last listing read
    std::size_t pos = 0;     // next entry in `buffer`
    std::size_t pathLength = 0;
};

// One walk of one drive. The folder path is kept only for labels, the matcher's folder and
// preview targets: every file system call goes relative to the open parent folder, so depth
// is not limited by PATH_MAX.
class DiskWalker::Walk {
  public:
    Walk(DiskWalker& owner, ScanController& scan)
        : owner_(owner),
          scan_(scan),
          display_(scan.Display()),
          matcher_(scan.Matcher()),
          folders_(owner.folders_) {}

    ~Walk() {
        for (Level& level : stack_) ::close(level.fd);
    }

    void Run(const std::string& root);

  private:
    bool InSystemTree(std::string_view path) const {
        for (const std::string& tree : folders_.trees)
            if (InTree(path, tree)) return true;
        return false;
    }

    bool HasWindowsWord(std::string_view lower) const {
        if (!folders_.windowsWord.empty() && lower.find(folders_.windowsWord) != lower.npos)
            return true;
        return ContainsAny(lower, kWindowsWords);
    }

    void ClearLabels() {
        display_.SetFileText("");
        display_.SetPathText("");
    }

    bool Push(int fd);
    void Pop();
    void HandleEntry(const struct dirent64& entry);
    void HandleFolder(const char* name);
    void HandleFile(const char* name, const struct stat* known);

    DiskWalker& owner_;
    ScanController& scan_;
    ScanDisplay& display_;
    const NameMatcher& matcher_;
    const SystemFolders& folders_;

    std::vector<Level> stack_;
    std::string path_;
    std::string lowerName_;
    std::string matchedWord_;
    MountIdentity mount_;
    bool rootHasWindowsWord_ = false;
};

void DiskWalker::Walk::Run(const std::string& root) {
    std::string lowerRoot;
    LowerInto(root, lowerRoot);
    // A drive that is itself a browser folder or an operating-system tree is passed over
    // whole, labels untouched.
    if (ContainsAny(lowerRoot, kBrowserFolderWords) || InSystemTree(root)) return;

    // The drive itself may be named through a link (a --drive argument); nothing below is.
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !IdentifyAt(fd, "", AT_EMPTY_PATH, mount_)) {
        if (fd >= 0) ::close(fd);
        ClearLabels();
        return;
    }
    // Below the top, a path that held these words would already have been passed over, so
    // each deeper folder needs only its own name tested, and this one flag.
    rootHasWindowsWord_ = HasWindowsWord(lowerRoot);

    path_ = root;
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    if (!Push(fd)) {
        ClearLabels();
        return;
    }

    while (!stack_.empty()) {
        Level& level = stack_.back();
        if (level.pos >= level.length) {
            long n = -1;
            if (!scan_.StopRequested()) {
                do {
                    n = ::getdents64(level.fd, level.buffer, level.capacity);
                } while (n < 0 && errno == EINTR);
            }
            if (n > 0) {
                level.length = static_cast<std::size_t>(n);
                level.pos = 0;
            } else {
                Pop();  // end of listing, a listing error, or STOP
            }
            continue;
        }
        if (scan_.StopRequested()) {
            Pop();
            continue;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(level.buffer + level.pos);
        level.pos += entry->d_reclen;
        const std::size_t depth = stack_.size();
        HandleEntry(*entry);
        // A folder that was entered yields when its walk ends (in Pop).
        if (stack_.size() == depth) display_.PumpMessages();
    }
}

bool DiskWalker::Walk::Push(int fd) {
    Level level;
    level.fd = fd;
    level.buffer = owner_.ListingBuffer(stack_.size(), level.capacity);
    level.pathLength = path_.size();
    if (!level.buffer) {
        ::close(fd);
        return false;
    }
    stack_.push_back(level);
    return true;
}

void DiskWalker::Walk::Pop() {
    ::close(stack_.back().fd);
    stack_.pop_back();
    ClearLabels();
    if (stack_.empty()) return;
    path_.resize(stack_.back().pathLength);
    display_.PumpMessages();  // the parent's yield after the entry of the folder just walked
}

void DiskWalker::Walk::HandleEntry(const struct dirent64& entry) {
    const char* name = entry.d_name;
    unsigned char type = entry.d_type;
    struct stat st {};
    const struct stat* known = nullptr;
    if (type == DT_UNKNOWN) {
        if (::fstatat(stack_.back().fd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0) {
            known = &st;
            type = IFTODT(st.st_mode);
        }
    }
    if (type == DT_DIR)
        HandleFolder(name);
    else
        HandleFile(name, known);  // links, devices, FIFOs and sockets count as files
}

void DiskWalker::Walk::HandleFolder(const char* name) {
    if (name[0] == '.') return;
    LowerInto(name, lowerName_);
    if (rootHasWindowsWord_ || HasWindowsWord(lowerName_)) return;

    const std::size_t parentLength = path_.size();
    if (path_.back() != '/') path_.push_back('/');
    path_.append(name);
    const auto restore = [&] { path_.resize(parentLength); };
    // The parent lies outside every tree, so only the tree's own root can match here.
    for (const std::string& tree : folders_.trees)
        if (path_ == tree) return restore();

    const int parentFd = stack_.back().fd;
    // Another file system mounted here is its own drive, or not one to walk.
    MountIdentity here;
    if (!IdentifyAt(parentFd, name, AT_SYMLINK_NOFOLLOW, here) || !here.isDir ||
        here.dev != mount_.dev ||
        (here.hasMountId && mount_.hasMountId && here.mountId != mount_.mountId))
        return restore();

    display_.SetPathBold(false);
    display_.SetPathText(path_);
    if (ContainsAny(lowerName_, kBrowserFolderWords)) return restore();

    const int fd = stack_.size() < kMaxDepth
                       ? ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                       : -1;
    if (fd < 0 || !Push(fd)) {  // cannot be listed: it yields nothing
        ClearLabels();
        return restore();
    }
}

void DiskWalker::Walk::HandleFile(const char* name, const struct stat* known) {
    std::int64_t& scanned = scan_.DiskFilesScanned();
    ++scanned;
    display_.ShowScannedCount(scanned);

    struct stat st {};
    if (!known && ::fstatat(stack_.back().fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) known = &st;
    // A file that vanished or cannot be looked at is examined by name and adds 0 bytes.
    const std::uint64_t size = known ? static_cast<std::uint64_t>(known->st_size) : 0;

    FileCandidate file;
    file.name = name;
    file.folder = path_;
    file.dirFd = stack_.back().fd;
    file.size = size;
    file.regular = known && S_ISREG(known->st_mode);
    if (matcher_.MatchFile(file, matchedWord_)) {
        Finding finding;
        finding.Text = name;
        finding.TypeText = ItemTypeText(finding.Text);
        finding.MatchedWord = matchedWord_;
        finding.PreviewTarget = fs::JoinPath(path_, finding.Text);
        finding.SiteHit = false;
        finding.Source = FindingSource::Drive;
        scan_.AddFinding(finding);
    }
    display_.SetFileText(name);
    scan_.DriveBytesScanned() += static_cast<double>(size);
    scan_.ShowDriveProgress();
}

DiskWalker::DiskWalker(SystemFolders folders) : folders_(std::move(folders)) {
    for (std::string& tree : folders_.trees)
        while (tree.size() > 1 && tree.back() == '/') tree.pop_back();
}

DiskWalker::~DiskWalker() = default;

char* DiskWalker::ListingBuffer(std::size_t depth, std::size_t& size) {
    size = depth < kShallowDepth ? kShallowBuffer : kDeepBuffer;
    if (buffers_.size() <= depth) buffers_.resize(depth + 1);
    if (!buffers_[depth]) buffers_[depth].reset(new (std::nothrow) char[size]);
    return buffers_[depth].get();
}

void DiskWalker::SearchFile(const std::string& path, ScanController& scan) {
    Walk walk(*this, scan);
    walk.Run(path);
}

}  // namespace zentrova
