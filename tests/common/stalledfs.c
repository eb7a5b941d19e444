/* A file system that never answers, for the tests: mounted on the folder
 * given, it holds COUNT files "stalled-N.jpg" whose look-up (and so stat and
 * open) is never answered, and one file "unread.bmp" that opens but whose
 * reads are never answered, as a hung network share does. The folder itself
 * answers, and so does its listing. Unanswered requests take no thread of
 * this program: they are simply left pending. As a network file system lets
 * a killed process go, a request whose caller the kernel interrupts (a fatal
 * signal, the end of its process) fails with EINTR: a process that ends is
 * not held by it. Ends on SIGTERM; the kernel then fails whatever is still
 * pending.
 *
 * Usage: morvane-stalledfs MOUNTPOINT COUNT */
#define FUSE_USE_VERSION 34
#include <errno.h>
#include <fuse_lowlevel.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

enum { kUnreadIno = 2, kUnreadSize = 3 * 1024 * 1024 };
static long g_count;

static void attributes(fuse_ino_t ino, struct stat* st) {
    memset(st, 0, sizeof *st);
    st->st_ino = ino;
    if (ino == FUSE_ROOT_ID) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
    } else {
        st->st_mode = S_IFREG | 0444;
        st->st_nlink = 1;
        st->st_size = kUnreadSize;
    }
}

/* Look-ups in the folder run side by side, so that one left unanswered does
 * not hold those of the other names. */
static void init(void* userdata, struct fuse_conn_info* conn) {
    (void)userdata;
    if (conn->capable & FUSE_CAP_PARALLEL_DIROPS)
        conn->want |= FUSE_CAP_PARALLEL_DIROPS;
}

static void interrupted(fuse_req_t req, void* data) {
    (void)data;
    fuse_reply_err(req, EINTR);
}

/* Leaves `req` unanswered, unless its caller is interrupted. */
static void neverAnswer(fuse_req_t req) {
    fuse_req_interrupt_func(req, interrupted, NULL);
}

static void lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    if (parent == FUSE_ROOT_ID && strcmp(name, "unread.bmp") == 0) {
        struct fuse_entry_param entry;
        memset(&entry, 0, sizeof entry);
        entry.ino = kUnreadIno;
        entry.attr_timeout = entry.entry_timeout = 3600;
        attributes(kUnreadIno, &entry.attr);
        fuse_reply_entry(req, &entry);
        return;
    }
    if (parent == FUSE_ROOT_ID && strncmp(name, "stalled-", 8) == 0) {
        neverAnswer(req);
        return;
    }
    fuse_reply_err(req, ENOENT);
}

static void getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    (void)fi;
    struct stat st;
    if (ino != FUSE_ROOT_ID && ino != kUnreadIno) {
        neverAnswer(req);
        return;
    }
    attributes(ino, &st);
    fuse_reply_attr(req, &st, 3600);
}

static void open_(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
    if (ino != kUnreadIno) {
        fuse_reply_err(req, EACCES);
        return;
    }
    fi->direct_io = 1;
    fuse_reply_open(req, fi);
}

static void read_(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off,
                  struct fuse_file_info* fi) {
    (void)ino, (void)size, (void)off, (void)fi;
    neverAnswer(req);
}

static void readdir_(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off,
                     struct fuse_file_info* fi) {
    (void)fi;
    if (ino != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    char* buffer = malloc(size);
    size_t used = 0;
    /* Entries: ".", "..", "unread.bmp", then the stalled files. */
    for (long i = off; i < g_count + 3; ++i) {
        char name[64];
        struct stat st;
        memset(&st, 0, sizeof st);
        if (i == 0)
            strcpy(name, "."), st.st_mode = S_IFDIR, st.st_ino = FUSE_ROOT_ID;
        else if (i == 1)
            strcpy(name, ".."), st.st_mode = S_IFDIR, st.st_ino = FUSE_ROOT_ID;
        else if (i == 2)
            strcpy(name, "unread.bmp"), st.st_mode = S_IFREG, st.st_ino = kUnreadIno;
        else
            snprintf(name, sizeof name, "stalled-%ld.jpg", i - 3), st.st_mode = S_IFREG,
                                                                   st.st_ino = 100 + i;
        const size_t need = fuse_add_direntry(req, buffer + used, size - used, name, &st, i + 1);
        if (need > size - used)
            break;
        used += need;
    }
    fuse_reply_buf(req, buffer, used);
    free(buffer);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s MOUNTPOINT COUNT\n", argv[0]);
        return 2;
    }
    g_count = strtol(argv[2], NULL, 10);
    static const struct fuse_lowlevel_ops ops = {.init = init,
                                                 .lookup = lookup,
                                                 .getattr = getattr,
                                                 .open = open_,
                                                 .read = read_,
                                                 .readdir = readdir_};
    char* fuseArgv[] = {argv[0], "-o", "fsname=morvane-stalled,default_permissions", NULL};
    struct fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
    struct fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, NULL);
    if (!session)
        return 1;
    int code = 1;
    if (fuse_set_signal_handlers(session) == 0) {
        if (fuse_session_mount(session, argv[1]) == 0) {
            printf("mounted\n");
            fflush(stdout);
            code = fuse_session_loop(session) == 0 ? 0 : 1;
            fuse_session_unmount(session);
        }
        fuse_remove_signal_handlers(session);
    }
    fuse_session_destroy(session);
    return code;
}
