/* Times two commands side by side: runs them in turn, n times each, with standard input
 * and output on /dev/null, and prints each one's median wall time, their ratio, and the
 * largest peak resident size the second reached.
 *   startup_timer N "first command" "second command"   (each run by /bin/sh -c) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* One run of argv (no shell, so the shell's own start is not measured); returns its wall
 * time and sets *peakKiB to its peak resident size. */
static double runOnce(char** argv, long* peakKiB) {
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    const double elapsed = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        fprintf(stderr, "%s did not run\n", argv[0]);
        exit(1);
    }
    *peakKiB = usage.ru_maxrss;
    return elapsed;
}

static int byValue(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

/* Splits a command line at blanks (the benchmark's commands need no quoting). */
static char** words(char* line) {
    static char* argv[2][16];
    static int which = 0;
    char** out = argv[which++ & 1];
    int n = 0;
    for (char* w = strtok(line, " "); w && n < 15; w = strtok(NULL, " ")) out[n++] = w;
    out[n] = NULL;
    return out;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s N first-command second-command\n", argv[0]);
        return 2;
    }
    const int n = atoi(argv[1]);
    char** first = words(argv[2]);
    char** second = words(argv[3]);
    double* a = malloc(sizeof(double) * n);
    double* b = malloc(sizeof(double) * n);
    long peak = 0, worst = 0;
    for (int i = 0; i < n; ++i) {
        a[i] = runOnce(first, &peak);
        b[i] = runOnce(second, &peak);
        if (peak > worst) worst = peak;
    }
    qsort(a, n, sizeof(double), byValue);
    qsort(b, n, sizeof(double), byValue);
    const double ma = a[n / 2], mb = b[n / 2];
    printf("%s: median %.3f ms\n%s: median %.3f ms\nratio: %.2f\npeak resident size of the second: %ld KiB\n", first[0],
           ma * 1e3, second[0], mb * 1e3, mb / ma, worst);
    return 0;
}
