// A small FUSE file system whose entries answer their attributes slowly, or one of them never: a
// stand-in for a network mount that has gone stale.
//
//   slow_fs MOUNTPOINT LOG FILES STAT_DELAY_MS [SLOW_NAME SLOW_DELAY_MS [READ_DELAY_MS]]
//
// The root holds SLOW_NAME (listed first, without its kind) and FILES regular files "f00000", "f00001", ... of four
// bytes each. Every getattr of an entry sleeps STAT_DELAY_MS; that of SLOW_NAME sleeps SLOW_DELAY_MS
// instead, or never returns when it is -1. Each getattr is written to LOG as "getattr NAME". The
// kernel caches no attributes or names, so every stat a program makes reaches this process. Each read
// of a file sleeps READ_DELAY_MS first, or never returns when it is -1; an empty SLOW_NAME names no
// entry. It
// prints "ready" once the kernel has mounted it, and unmounts itself when it ends, however.

#define FUSE_USE_VERSION 35

#include <fuse.h>

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int g_files;
static int g_stat_delay_ms;
static const char* g_slow_name;
static int g_slow_delay_ms;
static int g_read_delay_ms;
static FILE* g_log;
static pthread_mutex_t g_log_lock = PTHREAD_MUTEX_INITIALIZER;

static void sleep_ms(int ms) {
  struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The index of a file "fNNNNN", or -1.
static int file_index(const char* name) {
  if (name[0] != 'f' || strlen(name) != 6) return -1;
  char* end = NULL;
  const long n = strtol(name + 1, &end, 10);
  return (*end == '\0' && n >= 0 && n < g_files) ? (int)n : -1;
}

static void* slow_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
  // Each listing is names and kinds only: no attributes come with it.
  conn->want &= ~FUSE_CAP_READDIRPLUS;
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->use_ino = 0;
  printf("ready\n");
  fflush(stdout);
  return NULL;
}

static int slow_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  (void)fi;
  memset(st, 0, sizeof *st);
  if (strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  const char* name = path + 1;
  const int is_slow = g_slow_name != NULL && strcmp(name, g_slow_name) == 0;
  if (!is_slow && file_index(name) < 0) return -ENOENT;
  pthread_mutex_lock(&g_log_lock);
  fprintf(g_log, "getattr %s\n", name);
  fflush(g_log);
  pthread_mutex_unlock(&g_log_lock);
  const int delay = is_slow ? g_slow_delay_ms : g_stat_delay_ms;
  if (delay < 0) {
    for (;;) pause();  // a cancellation point: the file system can still end
  }
  sleep_ms(delay);
  st->st_mode = S_IFREG | 0644;
  st->st_nlink = 1;
  st->st_size = 4;
  return 0;
}

static int slow_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                        enum fuse_readdir_flags flags) {
  (void)offset;
  (void)fi;
  (void)flags;
  if (strcmp(path, "/") != 0) return -ENOTDIR;
  // Only the kind goes with each name, as d_type.
  struct stat dir = {.st_mode = S_IFDIR};
  struct stat file = {.st_mode = S_IFREG};
  fill(buf, ".", &dir, 0, 0);
  fill(buf, "..", &dir, 0, 0);
  // The slow entry comes without its kind, as some network file systems list theirs: a program that
  // wants to know it has to ask for its attributes.
  if (g_slow_name != NULL) fill(buf, g_slow_name, NULL, 0, 0);
  for (int i = 0; i < g_files; ++i) {
    char name[16];
    snprintf(name, sizeof name, "f%05d", i);
    fill(buf, name, &file, 0, 0);
  }
  return 0;
}

static int slow_open(const char* path, struct fuse_file_info* fi) {
  if (file_index(path + 1) < 0) return -ENOENT;
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  return 0;
}

static int slow_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi) {
  (void)path;
  (void)fi;
  if (g_read_delay_ms < 0) {
    for (;;) pause();
  }
  sleep_ms(g_read_delay_ms);
  static const char content[4] = "abcd";
  if (offset >= 4) return 0;
  const size_t n = size < (size_t)(4 - offset) ? size : (size_t)(4 - offset);
  memcpy(buf, content + offset, n);
  return (int)n;
}

static const struct fuse_operations g_ops = {
    .init = slow_init,
    .getattr = slow_getattr,
    .readdir = slow_readdir,
    .open = slow_open,
    .read = slow_read,
};

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7 && argc != 8) {
    fprintf(stderr, "usage: %s MOUNTPOINT LOG FILES STAT_DELAY_MS [SLOW_NAME SLOW_DELAY_MS [READ_DELAY_MS]]\n",
            argv[0]);
    return 2;
  }
  g_log = fopen(argv[2], "a");
  if (g_log == NULL) {
    perror(argv[2]);
    return 2;
  }
  g_files = atoi(argv[3]);
  g_stat_delay_ms = atoi(argv[4]);
  if (argc >= 7 && argv[5][0] != '\0') {
    g_slow_name = argv[5];
    g_slow_delay_ms = atoi(argv[6]);
  }
  if (argc == 8) g_read_delay_ms = atoi(argv[7]);
  // Foreground, one thread a request, and unmounted by the system's helper when this process ends,
  // also when it is killed.
  char* args[] = {argv[0], argv[1], "-f", "-o", "auto_unmount,fsname=vemo-slow-fs,ro,max_threads=64", NULL};
  return fuse_main(5, args, &g_ops, NULL);
}
