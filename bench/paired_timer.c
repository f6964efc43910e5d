/* Times two commands as pairs: runs them in turn, n times each, standard input from a file
 * (or /dev/null) and standard output on /dev/null, and prints each one's median wall time,
 * the median of the ratios second / first of the pairs, and the largest peak resident size
 * the second reached. Pairing takes a load that comes and goes on a shared machine into
 * both runs of a pair alike, so their ratio holds steadier than either time.
 *   paired_timer N INPUT "first command" "second command"   (each run without a shell) */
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

/* One run of argv with standard input from input; returns its wall time and sets *peakKiB
 * to its peak resident size. */
static double runOnce(char** argv, const char* input, long* peakKiB) {
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input, O_RDONLY);
        const int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0) _exit(126);
        dup2(in, 0);
        dup2(null, 1);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    const double elapsed = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
        fprintf(stderr, "%s did not run on %s\n", argv[0], input);
        exit(1);
    }
    *peakKiB = usage.ru_maxrss;
    return elapsed;
}

static int byValue(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double median(double* values, int n) {
    qsort(values, n, sizeof(double), byValue);
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/* Splits a command line at blanks (the benchmarks' commands need no quoting). */
static char** words(char* line, char** out) {
    int n = 0;
    for (char* w = strtok(line, " "); w && n < 15; w = strtok(NULL, " ")) out[n++] = w;
    out[n] = NULL;
    return out;
}

int main(int argc, char** argv) {
    if (argc != 5 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: %s N INPUT first-command second-command\n", argv[0]);
        return 2;
    }
    const int n = atoi(argv[1]);
    const char* input = argv[2];
    char* firstWords[16];
    char* secondWords[16];
    char** first = words(argv[3], firstWords);
    char** second = words(argv[4], secondWords);
    double* a = malloc(sizeof(double) * n);
    double* b = malloc(sizeof(double) * n);
    double* ratios = malloc(sizeof(double) * n);
    long peak = 0, worst = 0;
    for (int i = 0; i < n; ++i) {
        a[i] = runOnce(first, input, &peak);
        b[i] = runOnce(second, input, &peak);
        if (peak > worst) worst = peak;
        ratios[i] = b[i] / a[i];
    }
    printf("%s: median %.3f ms\n", first[0], median(a, n) * 1e3);
    printf("%s: median %.3f ms\n", second[0], median(b, n) * 1e3);
    printf("ratio: %.3f (median of %d pairs)\n", median(ratios, n), n);
    printf("peak resident size of the second: %ld KiB\n", worst);
    return 0;
}
