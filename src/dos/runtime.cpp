// The freestanding runtime of the DOS program: what the compiler's output
// calls besides the program's own code. Nothing here allocates.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    void* d = destination;
    asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    if (d <= s || d >= s + count) return memcpy(destination, source, count);
    while (count > 0) {
        --count;
        d[count] = s[count];
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    void* d = destination;
    asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

// A pure virtual call cannot happen in a finished program; stop there.
void __cxa_pure_virtual() {
    for (;;) asm volatile("cli; hlt");
}

}  // extern "C"

// The seam lives as long as the program and is never deleted; its virtual
// destructor still names the deleting form.
void operator delete(void*, size_t) noexcept {}
void operator delete(void*) noexcept {}
