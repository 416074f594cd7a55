/*
 * A counterfeit memory card for the card check's tests: a FUSE file system serving one file,
 * "card", that announces more bytes than it stores. A loop device over that file is a block
 * device like a card in a reader, one that lies about its size the way fake cards do:
 *
 *   wrap  an offset past the real size lands at that offset modulo the real size, so later
 *         writes overwrite earlier ones (the controller ignores the high address bits);
 *   drop  writes past the real size are accepted and lost; reads there return zeros;
 *   eio   reads and writes that reach past the real size fail with EIO, all of the request,
 *         as a card's controller fails a command whose range it cannot serve.
 *
 * What is stored lies in BACKING, a (sparse) file of the real size. The file is opened in
 * direct I/O mode: no page cache of the kernel's sits between the loop device and this
 * program, or a block read back soon after its write would come from that cache and not
 * from where the card put it.
 *
 * counterfeit_card --mode wrap|drop|eio --real BYTES --announce BYTES --backing FILE
 *                  MOUNTPOINT [FUSE OPTIONS, e.g. -f]
 * It is mounted with allow_other: the loop driver's worker reads it, not the mounting process.
 */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <inttypes.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum mode { MODE_WRAP, MODE_DROP, MODE_EIO };

static const char card_path[] = "/card";

static struct {
    enum mode mode;
    uint64_t real;
    uint64_t announce;
    int backing;
} card = {MODE_WRAP, 0, 0, -1};

/* One stretch of a request as the card stores it: at where in the backing file, or nowhere
 * (where < 0: dropped writes, zeros read). */
struct stretch {
    off_t where;
    size_t length;
};

/* The stretch of a request that starts at offset: how much of it maps in one piece, and to
 * where. The stretch never crosses the real size, nor (wrapping) one of its multiples. */
static struct stretch stretch_at(uint64_t offset, size_t length)
{
    struct stretch s;
    uint64_t inside;
    if (offset < card.real) {
        inside = card.real - offset;
        s.where = (off_t)offset;
    } else if (card.mode == MODE_WRAP) {
        inside = card.real - offset % card.real;
        s.where = (off_t)(offset % card.real);
    } else {
        inside = card.announce - offset;
        s.where = -1;
    }
    s.length = length < inside ? length : (size_t)inside;
    return s;
}

/* A request at offset of length bytes, cut to the announced size; 0 past its end. In eio mode
 * -EIO when any of it lies past the real size. */
static int bounded(uint64_t offset, size_t *length)
{
    if (offset >= card.announce) {
        *length = 0;
        return 0;
    }
    if (*length > card.announce - offset) {
        *length = (size_t)(card.announce - offset);
    }
    if (card.mode == MODE_EIO && offset + *length > card.real) {
        return -EIO;
    }
    return 0;
}

static int card_getattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (strcmp(path, card_path) == 0) {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = (off_t)card.announce;
        st->st_blksize = 4096;
        st->st_blocks = (blkcnt_t)(card.announce / 512);
        return 0;
    }
    return -ENOENT;
}

static int card_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t offset,
                        struct fuse_file_info *fi, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)fi;
    (void)flags;
    if (strcmp(path, "/") != 0) {
        return -ENOENT;
    }
    fill(buf, ".", NULL, 0, 0);
    fill(buf, "..", NULL, 0, 0);
    fill(buf, card_path + 1, NULL, 0, 0);
    return 0;
}

static int card_open(const char *path, struct fuse_file_info *fi)
{
    if (strcmp(path, card_path) != 0) {
        return -ENOENT;
    }
    fi->direct_io = 1;
    fi->keep_cache = 0;
    return 0;
}

static int card_read(const char *path, char *buf, size_t length, off_t offset,
                     struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    int refused = bounded((uint64_t)offset, &length);
    if (refused) {
        return refused;
    }
    size_t done = 0;
    while (done < length) {
        struct stretch s = stretch_at((uint64_t)offset + done, length - done);
        if (s.where < 0) {
            memset(buf + done, 0, s.length);
        } else {
            size_t got = 0;
            while (got < s.length) {
                ssize_t n = pread(card.backing, buf + done + got, s.length - got,
                                  s.where + (off_t)got);
                if (n < 0) {
                    return -errno;
                }
                if (n == 0) {
                    /* Past the backing file's end: never written, so zeros. */
                    memset(buf + done + got, 0, s.length - got);
                    break;
                }
                got += (size_t)n;
            }
        }
        done += s.length;
    }
    return (int)done;
}

static int card_write(const char *path, const char *buf, size_t length, off_t offset,
                      struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    if ((uint64_t)offset >= card.announce) {
        return -ENOSPC;
    }
    int refused = bounded((uint64_t)offset, &length);
    if (refused) {
        return refused;
    }
    size_t done = 0;
    while (done < length) {
        struct stretch s = stretch_at((uint64_t)offset + done, length - done);
        if (s.where >= 0) {
            size_t put = 0;
            while (put < s.length) {
                ssize_t n = pwrite(card.backing, buf + done + put, s.length - put,
                                   s.where + (off_t)put);
                if (n < 0) {
                    return -errno;
                }
                put += (size_t)n;
            }
        }
        done += s.length;
    }
    return (int)done;
}

/* Discards and zeroed ranges (the loop driver's) land where writes would. */
static int card_fallocate(const char *path, int how, off_t offset, off_t length,
                          struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    if (!(how & (FALLOC_FL_PUNCH_HOLE | FALLOC_FL_ZERO_RANGE))) {
        /* Reserving space: the card's space is all there already. */
        return 0;
    }
    if ((uint64_t)offset >= card.announce) {
        return 0;
    }
    uint64_t left = (uint64_t)length;
    if (left > card.announce - (uint64_t)offset) {
        left = card.announce - (uint64_t)offset;
    }
    if (card.mode == MODE_EIO && (uint64_t)offset + left > card.real) {
        return -EIO;
    }
    uint64_t at = (uint64_t)offset;
    while (left > 0) {
        size_t piece = left > (1u << 30) ? (1u << 30) : (size_t)left;
        struct stretch s = stretch_at(at, piece);
        if (s.where >= 0 &&
            fallocate(card.backing, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, s.where,
                      (off_t)s.length) != 0) {
            return -errno;
        }
        at += s.length;
        left -= s.length;
    }
    return 0;
}

static int card_flush(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    return 0;
}

static int card_fsync(const char *path, int datasync, struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    if ((datasync ? fdatasync(card.backing) : fsync(card.backing)) != 0) {
        return -errno;
    }
    return 0;
}

/* The loop driver may ask to change times; a card's size never changes. */
static int card_truncate(const char *path, off_t size, struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    return (uint64_t)size == card.announce ? 0 : -EPERM;
}

static int card_utimens(const char *path, const struct timespec tv[2], struct fuse_file_info *fi)
{
    (void)path;
    (void)tv;
    (void)fi;
    return 0;
}

static void *card_init(struct fuse_conn_info *conn, struct fuse_config *config)
{
    (void)conn;
    /* The announced size is what every stat must say, whatever was cached. */
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->direct_io = 1;
    config->kernel_cache = 0;
    return NULL;
}

static const struct fuse_operations operations = {
    .init = card_init,
    .getattr = card_getattr,
    .readdir = card_readdir,
    .open = card_open,
    .read = card_read,
    .write = card_write,
    .fallocate = card_fallocate,
    .flush = card_flush,
    .fsync = card_fsync,
    .truncate = card_truncate,
    .utimens = card_utimens,
};

static void usage(void)
{
    fprintf(stderr, "usage: counterfeit_card --mode wrap|drop|eio --real BYTES "
                    "--announce BYTES --backing FILE MOUNTPOINT [FUSE OPTIONS]\n");
}

static bool parse_bytes(const char *text, uint64_t *value)
{
    char *end = NULL;
    errno = 0;
    unsigned long long parsed = strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-') {
        return false;
    }
    *value = parsed;
    return true;
}

/* The option's value: after '=' in argv[*i], or the next argument. */
static const char *value_of(int argc, char **argv, int *i, const char *name)
{
    size_t n = strlen(name);
    if (strncmp(argv[*i], name, n) != 0) {
        return NULL;
    }
    if (argv[*i][n] == '=') {
        return argv[*i] + n + 1;
    }
    if (argv[*i][n] == '\0' && *i + 1 < argc) {
        *i += 1;
        return argv[*i];
    }
    return NULL;
}

int main(int argc, char **argv)
{
    const char *mode = NULL, *real = NULL, *announce = NULL, *backing = NULL, *value;
    /* What FUSE is given: the program's name, allow_other, then whatever this program does
     * not take itself. */
    char **rest = calloc((size_t)argc + 3, sizeof *rest);
    if (rest == NULL) {
        return 1;
    }
    int count = 0;
    rest[count++] = argv[0];
    rest[count++] = "-o";
    rest[count++] = "allow_other";
    for (int i = 1; i < argc; i++) {
        if ((value = value_of(argc, argv, &i, "--mode")) != NULL) {
            mode = value;
        } else if ((value = value_of(argc, argv, &i, "--real")) != NULL) {
            real = value;
        } else if ((value = value_of(argc, argv, &i, "--announce")) != NULL) {
            announce = value;
        } else if ((value = value_of(argc, argv, &i, "--backing")) != NULL) {
            backing = value;
        } else {
            rest[count++] = argv[i];
        }
    }
    if (mode == NULL || real == NULL || announce == NULL || backing == NULL) {
        usage();
        return 2;
    }
    if (strcmp(mode, "wrap") == 0) {
        card.mode = MODE_WRAP;
    } else if (strcmp(mode, "drop") == 0) {
        card.mode = MODE_DROP;
    } else if (strcmp(mode, "eio") == 0) {
        card.mode = MODE_EIO;
    } else {
        fprintf(stderr, "counterfeit_card: no mode %s\n", mode);
        return 2;
    }
    if (!parse_bytes(real, &card.real) || !parse_bytes(announce, &card.announce) ||
        card.real == 0 || card.real % 512 != 0 || card.announce % 512 != 0 ||
        card.real > card.announce || card.announce > (uint64_t)INT64_MAX) {
        fprintf(stderr, "counterfeit_card: sizes must be whole sectors, the real size above 0 "
                        "and at most the announced one\n");
        return 2;
    }
    card.backing = open(backing, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (card.backing < 0) {
        fprintf(stderr, "counterfeit_card: %s: %s\n", backing, strerror(errno));
        return 1;
    }
    if (ftruncate(card.backing, (off_t)card.real) != 0) {
        fprintf(stderr, "counterfeit_card: %s: %s\n", backing, strerror(errno));
        return 1;
    }
    int status = fuse_main(count, rest, &operations, NULL);
    close(card.backing);
    free(rest);
    return status;
}
