/*
 * A counterfeit memory card for the card check's tests: a FUSE file system serving one file,
 * "card", that announces more bytes than it stores. A loop device over that file is a block
 * device like a card in a reader, one that lies about its size the way fake cards do:
 *
 *   wrap  an offset past the real size lands at that offset modulo the real size, so later
 *         writes overwrite earlier ones (the controller ignores the high address bits);
 *         with --wrap-at W above the real size, the address space is chained: [0, real) is
 *         stored, [real, W) is lost as in drop, and from W on it starts again (offset mod W);
 *   drop  writes past the real size are accepted and lost; reads there return zeros;
 *   eio   reads and writes that reach past the real size fail with EIO, all of the request,
 *         as a card's controller fails a command whose range it cannot serve.
 *
 * A controller's memory can hide what the flash lost, for a while:
 *
 *   --buffer B   a write buffer shared by every write, wherever it lands: it holds the last B
 *                bytes written, sector by sector in the order they were written (writing a
 *                sector it holds again makes it the newest), and a read of a sector it holds
 *                is answered from it, whatever the flash says. Writes still reach the flash as
 *                the mode says.
 *   --cache C    a cache of only what lands where writes are lost (drop mode, or wrap mode's
 *                lost stretch with --wrap-at; there is nothing for it to hold otherwise, so
 *                other cards refuse it): direct-mapped, one slot of --cache-block K bytes
 *                (default 512, a sector, so that no write covers part of a block) per block
 *                number (announced offset / K) modulo C / K. With --cache-answers own (the
 *                default) a slot answers only for the block it holds, and other blocks read
 *                as lost; with any, every lost block that maps to the slot reads what it holds,
 *                another block's data as well. A write to part of a block the slot does not
 *                hold takes the slot, the rest of the block reading as zeros.
 *
 * With either, requests must be whole sectors (EINVAL otherwise), as a controller's are, and
 * the program serves one request at a time (FUSE's -s). --real 0 makes a card that stores
 * nothing (drop or eio).
 *
 * What is stored lies in BACKING, a (sparse) file of the real size. The file is opened in
 * direct I/O mode: no page cache of the kernel's sits between the loop device and this
 * program, or a block read back soon after its write would come from that cache and not
 * from where the card put it.
 *
 * counterfeit_card --mode wrap|drop|eio --real BYTES --announce BYTES --backing FILE
 *                  [--wrap-at BYTES] [--buffer BYTES]
 *                  [--cache BYTES [--cache-block BYTES] [--cache-answers own|any]]
 *                  MOUNTPOINT [FUSE OPTIONS, e.g. -f]
 * It is mounted with allow_other: the loop driver's worker reads it, not the mounting process.
 * The buffer and the cache take their memory as they are used (up to some GiB each).
 */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <inttypes.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum mode { MODE_WRAP, MODE_DROP, MODE_EIO };

static const char card_path[] = "/card";

#define SECTOR 512u
/* No slot, no sector: the end of a list. */
#define NONE UINT32_MAX

/* The write buffer: its slots hold sectors, linked from oldest to newest write, and found by
 * sector number through a chained hash table. */
struct buffer {
    uint32_t slots, used, oldest, newest, spare;
    unsigned char *data;  /* slots * SECTOR bytes */
    uint64_t *sector;     /* the sector a slot holds */
    uint32_t *older, *newer, *chain;  /* write order; the next slot in the bucket, or spare */
    uint32_t *bucket;     /* first slot of each bucket */
    unsigned shift;       /* 64 - log2(buckets) */
};

/* The cache of lost writes: slot s holds block tag[s] - 1 (0: nothing yet). */
struct cache {
    uint64_t slots, block;
    bool any;
    unsigned char *data;
    uint64_t *tag;
};

static struct {
    enum mode mode;
    uint64_t real;
    uint64_t announce;
    uint64_t wrap_at;
    int backing;
    struct buffer buffer;
    struct cache cache;
} card = {MODE_WRAP, 0, 0, 0, -1, {0}, {0}};

/* One stretch of a request as the card stores it: at where in the backing file, or nowhere
 * (where < 0: dropped writes, zeros read). */
struct stretch {
    off_t where;
    size_t length;
};

/* The stretch of a request that starts at offset: how much of it maps in one piece, and to
 * where. The stretch never crosses the real size, nor (wrapping) one of the multiples of the
 * wrap-round size or its lost stretch's start. */
static struct stretch stretch_at(uint64_t offset, size_t length)
{
    struct stretch s;
    uint64_t inside;
    if (offset < card.real) {
        inside = card.real - offset;
        s.where = (off_t)offset;
    } else if (card.mode == MODE_WRAP) {
        uint64_t at = offset % card.wrap_at;
        if (at < card.real) {
            inside = card.real - at;
            s.where = (off_t)at;
        } else {
            inside = card.wrap_at - at;
            s.where = -1;
        }
    } else {
        inside = card.announce - offset;
        s.where = -1;
    }
    s.length = length < inside ? length : (size_t)inside;
    return s;
}

/* --- The write buffer ------------------------------------------------------------------- */

static uint32_t *bucket_of(uint64_t sector)
{
    return &card.buffer.bucket[(sector * UINT64_C(0x9E3779B97F4A7C15)) >> card.buffer.shift];
}

static uint32_t buffer_find(uint64_t sector)
{
    struct buffer *b = &card.buffer;
    uint32_t slot = *bucket_of(sector);
    while (slot != NONE && b->sector[slot] != sector) {
        slot = b->chain[slot];
    }
    return slot;
}

static void buffer_unlink(uint32_t slot)
{
    struct buffer *b = &card.buffer;
    if (b->older[slot] != NONE) {
        b->newer[b->older[slot]] = b->newer[slot];
    } else {
        b->oldest = b->newer[slot];
    }
    if (b->newer[slot] != NONE) {
        b->older[b->newer[slot]] = b->older[slot];
    } else {
        b->newest = b->older[slot];
    }
}

static void buffer_unhash(uint32_t slot)
{
    struct buffer *b = &card.buffer;
    uint32_t *link = bucket_of(b->sector[slot]);
    while (*link != slot) {
        link = &b->chain[*link];
    }
    *link = b->chain[slot];
}

/* A slot for a sector the buffer does not hold: one never used, one freed, or the oldest. */
static uint32_t buffer_take(void)
{
    struct buffer *b = &card.buffer;
    uint32_t slot;
    if (b->spare != NONE) {
        slot = b->spare;
        b->spare = b->chain[slot];
    } else if (b->used < b->slots) {
        slot = b->used++;
    } else {
        slot = b->oldest;
        buffer_unlink(slot);
        buffer_unhash(slot);
    }
    return slot;
}

static void buffer_put(uint64_t sector, const char *data)
{
    struct buffer *b = &card.buffer;
    uint32_t slot = buffer_find(sector);
    if (slot != NONE) {
        buffer_unlink(slot);
    } else {
        slot = buffer_take();
        b->sector[slot] = sector;
        uint32_t *head = bucket_of(sector);
        b->chain[slot] = *head;
        *head = slot;
    }
    memcpy(b->data + (size_t)slot * SECTOR, data, SECTOR);
    b->older[slot] = b->newest;
    b->newer[slot] = NONE;
    if (b->newest != NONE) {
        b->newer[b->newest] = slot;
    } else {
        b->oldest = slot;
    }
    b->newest = slot;
}

static void buffer_forget(uint32_t slot)
{
    struct buffer *b = &card.buffer;
    buffer_unlink(slot);
    buffer_unhash(slot);
    b->chain[slot] = b->spare;
    b->spare = slot;
}

/* Discarded or zeroed sectors [first, first + count) are no longer in the buffer: walking the
 * range, or the buffer, whichever is shorter. */
static void buffer_forget_range(uint64_t first, uint64_t count)
{
    struct buffer *b = &card.buffer;
    if (count <= b->slots) {
        for (uint64_t s = first; s < first + count; s++) {
            uint32_t slot = buffer_find(s);
            if (slot != NONE) {
                buffer_forget(slot);
            }
        }
        return;
    }
    uint32_t slot = b->oldest;
    while (slot != NONE) {
        uint32_t next = b->newer[slot];
        if (b->sector[slot] - first < count) {
            buffer_forget(slot);
        }
        slot = next;
    }
}

static bool buffer_start(uint64_t bytes)
{
    struct buffer *b = &card.buffer;
    uint64_t buckets = 1;
    unsigned bits = 0;
    b->slots = (uint32_t)(bytes / SECTOR);
    while (buckets < b->slots) {
        buckets <<= 1;
        bits++;
    }
    if (bits == 0) {
        buckets = 2;
        bits = 1;
    }
    b->shift = 64 - bits;
    b->used = 0;
    b->oldest = b->newest = b->spare = NONE;
    /* calloc's large blocks are fresh pages: memory is taken as slots are first used. */
    b->data = calloc(b->slots, SECTOR);
    b->sector = calloc(b->slots, sizeof *b->sector);
    b->older = calloc(b->slots, sizeof *b->older);
    b->newer = calloc(b->slots, sizeof *b->newer);
    b->chain = calloc(b->slots, sizeof *b->chain);
    b->bucket = malloc(buckets * sizeof *b->bucket);
    if (b->data == NULL || b->sector == NULL || b->older == NULL || b->newer == NULL ||
        b->chain == NULL || b->bucket == NULL) {
        return false;
    }
    memset(b->bucket, 0xff, buckets * sizeof *b->bucket);
    return true;
}

/* --- The cache of lost writes ------------------------------------------------------------ */

/* What the cache answers for the lost stretch at offset, copied into buf; the rest of buf
 * (zeros) stays. */
static void cache_read(uint64_t offset, char *buf, size_t length)
{
    struct cache *c = &card.cache;
    size_t done = 0;
    while (done < length) {
        uint64_t block = (offset + done) / c->block, in = (offset + done) % c->block;
        size_t piece = length - done < c->block - in ? length - done : (size_t)(c->block - in);
        uint64_t slot = block % c->slots;
        if (c->tag[slot] == block + 1 || (c->any && c->tag[slot] != 0)) {
            memcpy(buf + done, c->data + slot * c->block + in, piece);
        }
        done += piece;
    }
}

static void cache_write(uint64_t offset, const char *buf, size_t length)
{
    struct cache *c = &card.cache;
    size_t done = 0;
    while (done < length) {
        uint64_t block = (offset + done) / c->block, in = (offset + done) % c->block;
        size_t piece = length - done < c->block - in ? length - done : (size_t)(c->block - in);
        uint64_t slot = block % c->slots;
        unsigned char *held = c->data + slot * c->block;
        if (c->tag[slot] != block + 1) {
            memset(held, 0, c->block);
            c->tag[slot] = block + 1;
        }
        memcpy(held + in, buf + done, piece);
        done += piece;
    }
}

/* A discarded or zeroed lost stretch reads as zeros again: the blocks wholly inside it are
 * forgotten, the parts of the others zeroed. */
static void cache_forget_range(uint64_t offset, uint64_t length)
{
    struct cache *c = &card.cache;
    uint64_t first = (offset + c->block - 1) / c->block, end = (offset + length) / c->block;
    if (end <= first) {
        static const char zeros[SECTOR];
        for (uint64_t at = offset; at < offset + length; at += SECTOR) {
            uint64_t block = at / c->block;
            if (c->tag[block % c->slots] == block + 1) {
                cache_write(at, zeros, SECTOR);
            }
        }
        return;
    }
    if (offset % c->block != 0) {
        cache_forget_range(offset, first * c->block - offset);
    }
    if ((offset + length) % c->block != 0) {
        cache_forget_range(end * c->block, offset + length - end * c->block);
    }
    if (end - first <= c->slots) {
        for (uint64_t block = first; block < end; block++) {
            if (c->tag[block % c->slots] == block + 1) {
                c->tag[block % c->slots] = 0;
            }
        }
        return;
    }
    for (uint64_t slot = 0; slot < c->slots; slot++) {
        if (c->tag[slot] != 0 && c->tag[slot] - 1 >= first && c->tag[slot] - 1 < end) {
            c->tag[slot] = 0;
        }
    }
}

static bool has_memory(void)
{
    return card.buffer.slots > 0 || card.cache.slots > 0;
}

/* With a buffer or a cache, whole sectors only: what they hold is whole sectors. */
static bool whole_sectors(uint64_t offset, size_t length)
{
    return !has_memory() || (offset % SECTOR == 0 && length % SECTOR == 0);
}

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
    if (!whole_sectors((uint64_t)offset, length)) {
        return -EINVAL;
    }
    size_t done = 0;
    while (done < length) {
        struct stretch s = stretch_at((uint64_t)offset + done, length - done);
        if (s.where < 0) {
            memset(buf + done, 0, s.length);
            if (card.cache.slots > 0) {
                cache_read((uint64_t)offset + done, buf + done, s.length);
            }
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
    /* The buffer has the last word: it holds the newest writes. */
    for (size_t at = 0; card.buffer.slots > 0 && at < length; at += SECTOR) {
        uint32_t slot = buffer_find(((uint64_t)offset + at) / SECTOR);
        if (slot != NONE) {
            memcpy(buf + at, card.buffer.data + (size_t)slot * SECTOR, SECTOR);
        }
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
    if (!whole_sectors((uint64_t)offset, length)) {
        return -EINVAL;
    }
    size_t done = 0;
    while (done < length) {
        struct stretch s = stretch_at((uint64_t)offset + done, length - done);
        if (s.where < 0 && card.cache.slots > 0) {
            cache_write((uint64_t)offset + done, buf + done, s.length);
        } else if (s.where >= 0) {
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
    for (size_t at = 0; card.buffer.slots > 0 && at < length; at += SECTOR) {
        buffer_put(((uint64_t)offset + at) / SECTOR, buf + at);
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
    if (has_memory() && ((uint64_t)offset % SECTOR != 0 || left % SECTOR != 0)) {
        return -EINVAL;
    }
    if (card.buffer.slots > 0) {
        buffer_forget_range((uint64_t)offset / SECTOR, left / SECTOR);
    }
    uint64_t at = (uint64_t)offset;
    while (left > 0) {
        size_t piece = left > (1u << 30) ? (1u << 30) : (size_t)left;
        struct stretch s = stretch_at(at, piece);
        if (s.where < 0 && card.cache.slots > 0) {
            cache_forget_range(at, s.length);
        } else if (s.where >= 0 &&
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
    fprintf(stderr,
            "usage: counterfeit_card --mode wrap|drop|eio --real BYTES --announce BYTES\n"
            "         --backing FILE [--wrap-at BYTES] [--buffer BYTES]\n"
            "         [--cache BYTES [--cache-block BYTES] [--cache-answers own|any]]\n"
            "         MOUNTPOINT [FUSE OPTIONS]\n"
            "  --wrap-at   wrap mode: [real, wrap-at) is lost, then offsets wrap modulo wrap-at\n"
            "              (default: the real size)\n"
            "  --buffer    a write buffer of the last BYTES written anywhere, read first\n"
            "  --cache     a direct-mapped cache of lost writes only: drop mode, or wrap mode\n"
            "              with --wrap-at above --real; blocks of --cache-block bytes\n"
            "              (default 512); own: a slot answers for its own block only, any:\n"
            "              for every lost block mapped to it\n"
            "  --real 0    stores nothing (drop or eio)\n");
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

/* An optional size: absent leaves *value as it is. */
static bool parse_optional(const char *text, uint64_t *value)
{
    return text == NULL || parse_bytes(text, value);
}

int main(int argc, char **argv)
{
    const char *mode = NULL, *real = NULL, *announce = NULL, *backing = NULL, *value;
    const char *wrap_at = NULL, *buffer = NULL, *cache = NULL, *cache_block = NULL;
    const char *answers = "own";
    /* What FUSE is given: the program's name, allow_other, then whatever this program does
     * not take itself, and -s when there is a buffer or a cache. */
    char **rest = calloc((size_t)argc + 4, sizeof *rest);
    if (rest == NULL) {
        return 1;
    }
    int count = 0;
    rest[count++] = argv[0];
    rest[count++] = "-o";
    rest[count++] = "allow_other";
    /* The options this program takes, each into its variable. */
    const struct {
        const char *name;
        const char **value;
    } options[] = {
        {"--mode", &mode},       {"--real", &real},     {"--announce", &announce},
        {"--backing", &backing}, {"--wrap-at", &wrap_at}, {"--buffer", &buffer},
        {"--cache", &cache},     {"--cache-block", &cache_block},
        {"--cache-answers", &answers},
    };
    for (int i = 1; i < argc; i++) {
        bool taken = false;
        for (size_t k = 0; k < sizeof options / sizeof options[0] && !taken; k++) {
            if ((value = value_of(argc, argv, &i, options[k].name)) != NULL) {
                *options[k].value = value;
                taken = true;
            }
        }
        if (!taken) {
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
        (card.real == 0 && card.mode == MODE_WRAP) || card.real % 512 != 0 ||
        card.announce % 512 != 0 || card.real > card.announce ||
        card.announce > (uint64_t)INT64_MAX) {
        fprintf(stderr, "counterfeit_card: sizes must be whole sectors, the real size at most "
                        "the announced one, and above 0 to wrap round\n");
        return 2;
    }
    card.wrap_at = card.real;
    uint64_t buffer_bytes = 0, cache_bytes = 0, block_bytes = SECTOR;
    if (!parse_optional(wrap_at, &card.wrap_at) || card.wrap_at % 512 != 0 ||
        card.wrap_at < card.real || (wrap_at != NULL && card.mode != MODE_WRAP)) {
        fprintf(stderr, "counterfeit_card: --wrap-at is for wrap mode: whole sectors, at least "
                        "the real size\n");
        return 2;
    }
    if (!parse_optional(buffer, &buffer_bytes) || buffer_bytes % SECTOR != 0 ||
        buffer_bytes / SECTOR >= NONE) {
        fprintf(stderr, "counterfeit_card: --buffer takes whole sectors, below 2 TiB\n");
        return 2;
    }
    bool lost_somewhere = card.mode == MODE_DROP ||
                          (card.mode == MODE_WRAP && card.wrap_at > card.real);
    if (!parse_optional(cache, &cache_bytes) || !parse_optional(cache_block, &block_bytes) ||
        block_bytes == 0 || block_bytes % SECTOR != 0 || cache_bytes % block_bytes != 0 ||
        ((cache != NULL || cache_block != NULL) && (cache_bytes == 0 || !lost_somewhere)) ||
        (strcmp(answers, "own") != 0 && strcmp(answers, "any") != 0)) {
        fprintf(stderr, "counterfeit_card: --cache holds lost writes (drop mode, or wrap mode "
                        "with --wrap-at above --real): a whole number of --cache-block bytes, "
                        "a multiple of 512; --cache-answers own or any\n");
        return 2;
    }
    if ((buffer_bytes > 0 && !buffer_start(buffer_bytes))) {
        fprintf(stderr, "counterfeit_card: no memory for the buffer\n");
        return 1;
    }
    if (cache_bytes > 0) {
        card.cache.block = block_bytes;
        card.cache.slots = cache_bytes / block_bytes;
        card.cache.any = strcmp(answers, "any") == 0;
        card.cache.data = calloc(card.cache.slots, block_bytes);
        card.cache.tag = calloc(card.cache.slots, sizeof *card.cache.tag);
        if (card.cache.data == NULL || card.cache.tag == NULL) {
            fprintf(stderr, "counterfeit_card: no memory for the cache\n");
            return 1;
        }
    }
    if (has_memory()) {
        rest[count++] = "-s";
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
