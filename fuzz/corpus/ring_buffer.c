/*
 * A fixed-size ring buffer of bytes.
 */
#include <stddef.h>
#include <string.h>

#define RING_SIZE 64

struct ring {
    unsigned char data[RING_SIZE];
    size_t head; /* next byte to read */
    size_t tail; /* next free slot */
};

/* Number of bytes waiting in the ring. */
static size_t ring_used(const struct ring *r)
{
    return (r->tail - r->head) % RING_SIZE;
}

// Appends one byte; returns 0 when the ring is full.
int ring_put(struct ring *r, unsigned char byte)
{
    if (ring_used(r) == RING_SIZE - 1)
        return 0;
    r->data[r->tail] = byte;
    r->tail = (r->tail + 1) % RING_SIZE;
    return 1;
}

static const char *names[] = { "empty", "some // not a comment", "full" };

const char *ring_state(const struct ring *r)
{
    size_t used = ring_used(r);
    if (used == 0) return names[0];
    return used == RING_SIZE - 1 ? names[2] : names[1];
}
