/* A stand-in for the disk under the maintenance crash driver, loaded with LD_PRELOAD. It numbers
 * every call that changes a file or a name in one folder, can stop the process before any one of
 * them, and can first take back whatever a power cut would: every write not yet flushed with
 * fsync/fdatasync, and every creation, rename or removal of a name whose folder was not flushed
 * since.
 *
 * Built for the tests only. Set by the environment of the process:
 *   SORANOTE_SHIM_FOLDER  the folder watched (paths are compared as given, no links resolved)
 *   SORANOTE_SHIM_KEEP    an empty folder on the same file system, for the old files a rename
 *                         or removal would otherwise free
 *   SORANOTE_SHIM_LOG     where the calls are listed:   E <n> <call> <name> <bytes>
 *                         each checkpoint:              C <checkpoint> <calls before it>
 *                         the stop:                     X <n> <call> <name> kill|power
 *   SORANOTE_SHIM_CUT     stop before call n (counted from 1); absent or 0: never
 *   SORANOTE_SHIM_POWER   1: a power cut: unflushed writes and unflushed changes of names undone
 *                         2: a power cut after the file system had written its own records: the
 *                            names stay as they were last changed, unflushed writes are undone
 *                         otherwise only SIGKILL
 * Calls are counted from the first checkpoint on (soranote_shim_checkpoint, looked up by the
 * driver), so that the start of the process does not move the numbers. Files that are already
 * there when the process starts count as flushed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#define MAX_FDS 4096
#define MAX_FILES 256
#define MAX_NAME_OPS 1024
#define SENDFILE_CHUNK (32 * 1024)

/* The bytes a write replaced, so that it can be taken back. */
struct undo {
    off_t offset;
    size_t size;
    char* bytes;
};

/* A file with writes not yet flushed. `fd` is our own duplicate: the program may close its own. */
struct file {
    dev_t dev;
    ino_t ino;
    int fd;
    off_t flushed_size;
    struct undo* undo;
    size_t undo_count, undo_capacity;
};

enum name_op_kind { op_create, op_rename, op_unlink };

/* A change of a name not yet flushed by an fsync of the folder. `kept` holds the file the change
 * took away from its name (a link in SORANOTE_SHIM_KEEP), or is empty. */
struct name_op {
    enum name_op_kind kind;
    char path[4096];
    char from[4096];
    char kept[4096];
};

static struct {
    pthread_mutex_t lock;
    int ready;
    char folder[4096];
    size_t folder_length;
    char keep[4096];
    int log_fd;
    long cut;
    int power;
    int counting;
    long calls;
    long kept_serial;
    signed char watched[MAX_FDS]; /* 1: a file in the folder, 2: the folder itself */
    struct file files[MAX_FILES];
    size_t file_count;
    struct name_op* name_ops;
    size_t name_op_count;
} shim = {.lock = PTHREAD_MUTEX_INITIALIZER, .log_fd = -1};

static int (*real_open)(const char*, int, ...);
static int (*real_open64)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static int (*real_close)(int);
static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static ssize_t (*real_pwrite64)(int, const void*, size_t, off_t);
static ssize_t (*real_sendfile)(int, int, off_t*, size_t);
static int (*real_ftruncate)(int, off_t);
static int (*real_ftruncate64)(int, off_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_unlink)(const char*);

static void* next_symbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        fprintf(stderr, "power_cut_shim: no %s\n", name);
        abort();
    }
    return symbol;
}

static void setup(void) {
    if (shim.ready) {
        return;
    }
    real_open = next_symbol("open");
    real_open64 = next_symbol("open64");
    real_openat = next_symbol("openat");
    real_close = next_symbol("close");
    real_write = next_symbol("write");
    real_pwrite = next_symbol("pwrite");
    real_pwrite64 = next_symbol("pwrite64");
    real_sendfile = next_symbol("sendfile");
    real_ftruncate = next_symbol("ftruncate");
    real_ftruncate64 = next_symbol("ftruncate64");
    real_fsync = next_symbol("fsync");
    real_fdatasync = next_symbol("fdatasync");
    real_rename = next_symbol("rename");
    real_unlink = next_symbol("unlink");
    const char* folder = getenv("SORANOTE_SHIM_FOLDER");
    const char* keep = getenv("SORANOTE_SHIM_KEEP");
    const char* log = getenv("SORANOTE_SHIM_LOG");
    const char* cut = getenv("SORANOTE_SHIM_CUT");
    const char* power = getenv("SORANOTE_SHIM_POWER");
    if (folder) {
        snprintf(shim.folder, sizeof shim.folder, "%s", folder);
        shim.folder_length = strlen(shim.folder);
        while (shim.folder_length > 1 && shim.folder[shim.folder_length - 1] == '/') {
            shim.folder[--shim.folder_length] = '\0';
        }
    }
    snprintf(shim.keep, sizeof shim.keep, "%s", keep ? keep : "");
    if (log) {
        shim.log_fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    shim.cut = cut ? atol(cut) : 0;
    shim.power = power && (strcmp(power, "1") == 0 || strcmp(power, "2") == 0) ? atoi(power) : 0;
    shim.name_ops = calloc(MAX_NAME_OPS, sizeof *shim.name_ops);
    shim.ready = 1;
}

static void fatal(const char* what) {
    fprintf(stderr, "power_cut_shim: %s: %s\n", what, strerror(errno));
    abort();
}

static void note(const char* format, ...) {
    if (shim.log_fd < 0) {
        return;
    }
    char line[8192];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0 && real_write(shim.log_fd, line, (size_t)length) != length) {
        fatal("cannot write the log");
    }
}

static int in_folder(const char* path) {
    if (!path || shim.folder_length == 0) {
        return 0;
    }
    return strncmp(path, shim.folder, shim.folder_length) == 0 &&
           (path[shim.folder_length] == '/' || path[shim.folder_length] == '\0');
}

static int watched_fd(int fd) { return fd >= 0 && fd < MAX_FDS && shim.watched[fd]; }

static const char* base_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static struct file* file_of(int fd, int create) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        fatal("fstat");
    }
    for (size_t i = 0; i < shim.file_count; ++i) {
        if (shim.files[i].dev == st.st_dev && shim.files[i].ino == st.st_ino) {
            return &shim.files[i];
        }
    }
    if (!create) {
        return NULL;
    }
    if (shim.file_count == MAX_FILES) {
        errno = EMFILE;
        fatal("too many files");
    }
    struct file* f = &shim.files[shim.file_count++];
    memset(f, 0, sizeof *f);
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    f->fd = -1;
    f->flushed_size = st.st_size;
    return f;
}

static void forget_writes(struct file* f) {
    for (size_t i = 0; i < f->undo_count; ++i) {
        free(f->undo[i].bytes);
    }
    free(f->undo);
    f->undo = NULL;
    f->undo_count = f->undo_capacity = 0;
    if (f->fd >= 0) {
        real_close(f->fd);
        f->fd = -1;
    }
}

/* Keeps what [offset, offset + size) holds now, before a write changes it. */
static void keep_bytes(int fd, off_t offset, size_t size) {
    if (!shim.power) {
        return;
    }
    struct file* f = file_of(fd, 1);
    if (f->fd < 0) {
        f->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (f->fd < 0) {
            fatal("dup");
        }
        struct stat st;
        fstat(fd, &st);
        f->flushed_size = st.st_size;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        fatal("fstat");
    }
    if (offset >= st.st_size) {
        return;  /* beyond the end: the truncation at the cut takes it back */
    }
    if ((off_t)size > st.st_size - offset) {
        size = (size_t)(st.st_size - offset);
    }
    if (f->undo_count == f->undo_capacity) {
        f->undo_capacity = f->undo_capacity ? 2 * f->undo_capacity : 64;
        f->undo = realloc(f->undo, f->undo_capacity * sizeof *f->undo);
    }
    struct undo* u = &f->undo[f->undo_count++];
    u->offset = offset;
    u->size = size;
    u->bytes = malloc(size ? size : 1);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(f->fd, u->bytes + done, size - done, offset + (off_t)done);
        if (n <= 0) {
            fatal("pread");
        }
        done += (size_t)n;
    }
}

static void flushed(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        fatal("fstat");
    }
    if (S_ISDIR(st.st_mode)) {
        /* Every change of a name so far is durable; the files they took away are free. */
        for (size_t i = 0; i < shim.name_op_count; ++i) {
            if (shim.name_ops[i].kept[0]) {
                real_unlink(shim.name_ops[i].kept);
            }
        }
        shim.name_op_count = 0;
        return;
    }
    struct file* f = file_of(fd, 0);
    if (f) {
        forget_writes(f);
        f->flushed_size = st.st_size;
    }
}

static void remember_name_op(enum name_op_kind kind, const char* path, const char* from, const char* kept) {
    if (!shim.power) {
        return;
    }
    if (shim.name_op_count == MAX_NAME_OPS) {
        errno = ENOSPC;
        fatal("too many changes of names");
    }
    struct name_op* op = &shim.name_ops[shim.name_op_count++];
    op->kind = kind;
    snprintf(op->path, sizeof op->path, "%s", path);
    snprintf(op->from, sizeof op->from, "%s", from ? from : "");
    snprintf(op->kept, sizeof op->kept, "%s", kept ? kept : "");
}

/* Links the file now at `path` into the keep folder; "" when there is none. */
static void keep_file(const char* path, char* kept, size_t size) {
    kept[0] = '\0';
    if (!shim.power) {
        return;
    }
    if (snprintf(kept, size, "%s/%ld", shim.keep, ++shim.kept_serial) >= (int)size) {
        errno = ENAMETOOLONG;
        fatal("keep folder");
    }
    if (link(path, kept) != 0) {
        if (errno != ENOENT) {
            fatal("cannot keep a file");
        }
        kept[0] = '\0';
    }
}

/* What the disk holds after a power cut now: unflushed bytes and names taken back, newest first. */
static void power_cut(void) {
    for (size_t i = 0; i < shim.file_count; ++i) {
        struct file* f = &shim.files[i];
        if (f->fd < 0) {
            continue;
        }
        for (size_t k = f->undo_count; k-- > 0;) {
            const struct undo* u = &f->undo[k];
            if (real_pwrite(f->fd, u->bytes, u->size, u->offset) != (ssize_t)u->size) {
                fatal("cannot take a write back");
            }
        }
        if (real_ftruncate(f->fd, f->flushed_size) != 0) {
            fatal("cannot take a size back");
        }
    }
    for (size_t i = shim.power == 1 ? shim.name_op_count : 0; i-- > 0;) {
        const struct name_op* op = &shim.name_ops[i];
        int rc = 0;
        switch (op->kind) {
            case op_create:
                rc = real_unlink(op->path);
                break;
            case op_rename:
                rc = real_rename(op->path, op->from);
                if (rc == 0 && op->kept[0]) {
                    rc = real_rename(op->kept, op->path);
                }
                break;
            case op_unlink:
                rc = op->kept[0] ? real_rename(op->kept, op->path) : 0;
                break;
        }
        if (rc != 0) {
            fatal("cannot take a name back");
        }
    }
}

/* Counts a call on the folder; the process ends here when it is the one to stop at. */
static void call(const char* what, const char* file_name, long long bytes) {
    if (!shim.counting) {
        return;
    }
    char name[4096];  /* one word in the log: "x (deleted)" becomes "x_(deleted)" */
    snprintf(name, sizeof name, "%s", file_name);
    for (char* c = name; *c; ++c) {
        if (*c == ' ' || *c == '\n') {
            *c = '_';
        }
    }
    ++shim.calls;
    if (shim.cut == shim.calls) {
        if (shim.power) {
            power_cut();
        }
        note("X %ld %s %s %s\n", shim.calls, what, name, shim.power == 2 ? "power-names-kept" : shim.power ? "power" : "kill");
        raise(SIGKILL);
    }
    note("E %ld %s %s %lld\n", shim.calls, what, name, bytes);
}

static const char* fd_name(int fd, char* buffer, size_t size) {
    char link_path[64];
    snprintf(link_path, sizeof link_path, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link_path, buffer, size - 1);
    buffer[n > 0 ? n : 0] = '\0';
    return base_name(buffer);
}

__attribute__((visibility("default"))) void soranote_shim_checkpoint(int checkpoint) {
    pthread_mutex_lock(&shim.lock);
    setup();
    shim.counting = 1;
    note("C %d %ld\n", checkpoint, shim.calls);
    pthread_mutex_unlock(&shim.lock);
}

/* `which`: 0 open, 1 open64, 2 openat */
static int opened(int which, int dirfd, const char* path, int flags, mode_t mode) {
    pthread_mutex_lock(&shim.lock);
    setup();
    const int watch = dirfd == AT_FDCWD && in_folder(path);
    struct stat before;
    const int existed = watch && stat(path, &before) == 0;
    if (watch && existed && (flags & O_TRUNC) && S_ISREG(before.st_mode) && before.st_size > 0) {
        errno = ENOTSUP;  /* nothing here truncates on open; a shim that does not see it must not pass */
        fatal("O_TRUNC");
    }
    if (watch && !existed && (flags & O_CREAT)) {
        call("create", base_name(path), 0);
    }
    const int fd = which == 2   ? real_openat(dirfd, path, flags, mode)
                   : which == 1 ? real_open64(path, flags, mode)
                                : real_open(path, flags, mode);
    const int saved = errno;
    if (fd >= 0 && fd < MAX_FDS) {
        shim.watched[fd] = 0;
        if (watch) {
            struct stat st;
            fstat(fd, &st);
            shim.watched[fd] = S_ISDIR(st.st_mode) ? 2 : 1;
            if (!existed) {
                file_of(fd, 1)->flushed_size = 0;
                keep_bytes(fd, 0, 0);
                remember_name_op(op_create, path, NULL, NULL);
            }
        }
    }
    pthread_mutex_unlock(&shim.lock);
    errno = saved;
    return fd;
}

static int open_with(int which, int dirfd, const char* path, int flags, va_list args) {
    const mode_t mode = (flags & (O_CREAT | __O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    setup();
    return opened(which, path[0] == '/' ? AT_FDCWD : dirfd, path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = open_with(0, AT_FDCWD, path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = open_with(1, AT_FDCWD, path, flags, args);
    va_end(args);
    return fd;
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = open_with(2, dirfd, path, flags, args);
    va_end(args);
    return fd;
}

int close(int fd) {
    pthread_mutex_lock(&shim.lock);
    setup();
    if (fd >= 0 && fd < MAX_FDS) {
        shim.watched[fd] = 0;
    }
    pthread_mutex_unlock(&shim.lock);
    return real_close(fd);
}

/* A write of `size` bytes at `offset` (-1: at the file position) through a watched descriptor. */
static void before_write(int fd, off_t offset, size_t size, const char* what) {
    char buffer[4096];
    if (offset < 0) {
        offset = (fcntl(fd, F_GETFL) & O_APPEND) ? -1 : lseek(fd, 0, SEEK_CUR);
        if (offset < 0) {
            struct stat st;
            fstat(fd, &st);
            offset = st.st_size;
        }
    }
    call(what, fd_name(fd, buffer, sizeof buffer), (long long)size);
    keep_bytes(fd, offset, size);
}

static void guarded_write(int fd, off_t offset, size_t size, const char* what) {
    pthread_mutex_lock(&shim.lock);
    before_write(fd, offset, size, what);
    pthread_mutex_unlock(&shim.lock);
}

ssize_t write(int fd, const void* data, size_t size) {
    setup();
    if (watched_fd(fd)) {
        guarded_write(fd, -1, size, "write");
    }
    return real_write(fd, data, size);
}

static ssize_t positioned(ssize_t (*real)(int, const void*, size_t, off_t), int fd, const void* data, size_t size,
                          off_t offset) {
    setup();
    if (watched_fd(fd)) {
        guarded_write(fd, offset, size, "pwrite");
    }
    return real(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    return positioned(real_pwrite, fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    return positioned(real_pwrite64, fd, data, size, offset);
}

/* In pieces, so that a stop can fall inside a copy the kernel would make in one call. */
ssize_t sendfile(int out_fd, int in_fd, off_t* offset, size_t count) {
    setup();
    if (!watched_fd(out_fd)) {
        return real_sendfile(out_fd, in_fd, offset, count);
    }
    size_t done = 0;
    while (done < count) {
        const size_t piece = count - done < SENDFILE_CHUNK ? count - done : SENDFILE_CHUNK;
        guarded_write(out_fd, -1, piece, "sendfile");
        const ssize_t n = real_sendfile(out_fd, in_fd, offset, piece);
        if (n < 0) {
            return done > 0 ? (ssize_t)done : n;
        }
        done += (size_t)n;
        if (n == 0 || (size_t)n < piece) {
            break;
        }
    }
    return (ssize_t)done;
}

static int truncated(int (*real)(int, off_t), int fd, off_t length) {
    setup();
    if (!watched_fd(fd)) {
        return real(fd, length);
    }
    pthread_mutex_lock(&shim.lock);
    char buffer[4096];
    call("ftruncate", fd_name(fd, buffer, sizeof buffer), (long long)length);
    struct stat st;
    if (fstat(fd, &st) == 0 && length < st.st_size) {
        keep_bytes(fd, length, (size_t)(st.st_size - length));
    } else {
        keep_bytes(fd, st.st_size, 0);
    }
    pthread_mutex_unlock(&shim.lock);
    return real(fd, length);
}

int ftruncate(int fd, off_t length) { return truncated(real_ftruncate, fd, length); }
int ftruncate64(int fd, off_t length) { return truncated(real_ftruncate64, fd, length); }

static int synced(int (*real)(int), int fd, const char* what) {
    setup();
    if (!watched_fd(fd)) {
        return real(fd);
    }
    pthread_mutex_lock(&shim.lock);
    char buffer[4096];
    call(what, fd_name(fd, buffer, sizeof buffer), 0);
    const int rc = real(fd);
    if (rc == 0) {
        flushed(fd);
    }
    pthread_mutex_unlock(&shim.lock);
    return rc;
}

int fsync(int fd) { return synced(real_fsync, fd, "fsync"); }
int fdatasync(int fd) { return synced(real_fdatasync, fd, "fdatasync"); }

/* A rename of `from` to `path`, or the removal of `path`: counted, the file it takes away from
 * `path` kept, and remembered so that a power cut can take it back. */
static int name_change(enum name_op_kind kind, const char* path, const char* from, const char* label) {
    pthread_mutex_lock(&shim.lock);
    call(kind == op_rename ? "rename" : "unlink", label, 0);
    char kept[4096];
    keep_file(path, kept, sizeof kept);
    const int rc = kind == op_rename ? real_rename(from, path) : real_unlink(path);
    const int saved = errno;
    if (rc == 0) {
        remember_name_op(kind, path, from, kept);
    } else if (kept[0]) {
        real_unlink(kept);
    }
    pthread_mutex_unlock(&shim.lock);
    errno = saved;
    return rc;
}

int rename(const char* from, const char* to) {
    setup();
    if (!in_folder(from) && !in_folder(to)) {
        return real_rename(from, to);
    }
    char names[8192];
    snprintf(names, sizeof names, "%s>%s", base_name(from), base_name(to));
    return name_change(op_rename, to, from, names);
}

int unlink(const char* path) {
    setup();
    struct stat st;
    /* Removing nothing is no change, and is not counted: how often it happens depends on what an
     * earlier run left. */
    if (!in_folder(path) || lstat(path, &st) != 0) {
        return real_unlink(path);
    }
    return name_change(op_unlink, path, NULL, base_name(path));
}
