/* qsort as the C library of the native build sorts: stably (glibc's merge
 * sort), so that elements that compare equal keep their order. libimagequant
 * sorts its palette by popularity with qsort; with another C library's
 * unstable sort, colours of equal popularity would change places and the
 * studio's picture would differ from introbuild's. */
#include <stdlib.h>
#include <string.h>

void intro_stable_qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
    unsigned char* items = base;
    unsigned char* held = malloc(size ? size : 1);
    if (!held) abort();
    /* Insertion sort: stable, and the palettes sorted hold at most 256 entries. */
    for (size_t i = 1; i < count; ++i) {
        size_t j = i;
        while (j > 0 && compare(items + (j - 1) * size, items + i * size) > 0) --j;
        if (j == i) continue;
        memcpy(held, items + i * size, size);
        memmove(items + (j + 1) * size, items + j * size, (i - j) * size);
        memcpy(items + j * size, held, size);
    }
    free(held);
}
