#!/usr/bin/env python3
"""The shortest network of SSE2 steps for the 4-plane encode of two tiles, or for the 4-plane
decode (--decode), by search.

Each bit of a group of registers has an address: which register (a set of named bits, since
which register is called which is free), which byte of it (B3..B0, top first) and which bit of
that byte (b2..b0). The eight 16-byte row loads of two tiles start as

    (r2 r1 r0; t x2 x1 x0; P k1 k0)    row r, tile t, pixel x, plane k, P the pad (zero)

and the tile data of the two tiles, 16 bytes of one tile to each of four registers, is

    (t r2; r1 r0 k1 k0; ~x2 ~x1 ~x0)   (a plane byte holds pixel 0 in its bit 7)

Every step the kernels could take only moves these address bits, so the search runs over the
addresses (Dijkstra, with a lower bound on what is left), each step costed in instructions for
the whole group (a register copy counted, as SSE2's two-operand form needs one):

  I1, I2, I4, I8   punpckl/punpckh of bytes, words, dwords, qwords: the top bit of the byte index
                   to the registers, a register bit into the byte index; 3 a pair of registers
  S                shufps: either bit of the dword index to the registers, a register bit to the
                   top of the byte index; 3 a pair
  D, W             pshufd, pshuflw and pshufhw: the dword or word bits reordered or reversed;
                   1 or 2 a register
  E4, E2, E1       the exchange of bit_blocks_x86.h: a register bit into a bit of the bit position,
                   that bit to the registers; 7 a pair
  P                the merge of two rows into nibbles (eight registers to four): a register bit
                   into the pad; 2 a pair without masks, 4 with them (--masked)
  U                the decode's split of each byte into its two nibbles, each kept to its low
                   four bits (four registers to eight): the top bit of the bit position to the
                   registers, the pad in its place; 4 a register

The decode goes the other way, from the tile data to the picture rows (the two tiles side by
side in each, either one on the left), and needs the pad in the end: its steps are those of the
encode but P, and U.

    bench/network_search.py [--masked | --decode]

prints the cheapest network and its cost (in these terms the kernel's network of
encode_walk_sse2.cpp costs 80 without masks and 88 with them, that of decode_walk_sse2.cpp 88).
"""
import heapq
import itertools
import sys

START = (frozenset(["r2", "r1", "r0"]),
         (("t", 0), ("x2", 0), ("x1", 0), ("x0", 0)),
         (("P", 0), ("k1", 0), ("k0", 0)),
         8)
GOAL_REGISTERS = frozenset(["t", "r2"])
GOAL_BYTE = (("r1", 0), ("r0", 0), ("k1", 0), ("k0", 0))
GOAL_BITS = (("x2", 1), ("x1", 1), ("x0", 1))
GOAL_COUNT = 4

DECODE = "--decode" in sys.argv[1:]
if DECODE:
    START = (frozenset(["t", "r2"]),
             (("r1", 0), ("r0", 0), ("k1", 0), ("k0", 0)),
             (("x2", 1), ("x1", 1), ("x0", 1)),
             4)
    GOAL_REGISTERS = frozenset(["r2", "r1", "r0"])
    GOAL_BYTE = (("t", 0), ("x2", 0), ("x1", 0), ("x0", 0))
    GOAL_BITS = (("P", 0), ("k1", 0), ("k0", 0))
    GOAL_COUNT = 8


def steps(state, merge_cost):
    """Every step from `state`: (name, cost, next state)."""
    registers, byte, bits, count = state
    pairs = count // 2
    for bit in registers:
        rest = registers - {bit}
        for position in range(4):  # I1, I2, I4, I8: the register bit lands at B0, B1, B2, B3
            for reversed_ in (0, 1):
                index = list(byte)
                top = index.pop(0)
                index.insert(3 - position, (bit, reversed_))
                yield (f"I{1 << position}({bit})", 3 * pairs,
                       (rest | {top[0]}, tuple(index), bits, count))
        for pulled in (0, 1):  # S: B3 or B2 to the registers
            kept = byte[1 - pulled]
            for reversed_, kept_reversed in itertools.product((0, 1), repeat=2):
                index = ((bit, reversed_), (kept[0], kept[1] ^ kept_reversed), byte[2], byte[3])
                yield f"S({bit})", 3 * pairs, (rest | {byte[pulled][0]}, index, bits, count)
        for position in range(3):  # E4, E2, E1
            if bits[position][0] == "P":
                continue
            for reversed_ in (0, 1):
                field = list(bits)
                out = field[position]
                field[position] = (bit, reversed_)
                yield (f"E{4 >> position}({bit})", 7 * pairs,
                       (rest | {out[0]}, byte, tuple(field), count))
        if not DECODE and count == 8 and bits[0][0] == "P":  # P
            for reversed_ in (0, 1):
                yield (f"P({bit})", merge_cost * pairs,
                       (rest, byte, ((bit, reversed_),) + bits[1:], 4))
    if DECODE and count == 4 and bits[0][0] != "P":  # U
        yield (f"U({bits[0][0]})", 4 * count,
               (registers | {bits[0][0]}, byte, (("P", 0),) + bits[1:], 8))
    for first, second, cost, name in ((0, 1, count, "D"), (1, 2, 2 * count, "W")):
        for swap in (False, True):
            for flips in itertools.product((0, 1), repeat=2):
                if not swap and flips == (0, 0):
                    continue
                a, b = (byte[second], byte[first]) if swap else (byte[first], byte[second])
                index = list(byte)
                index[first] = (a[0], a[1] ^ flips[0])
                index[second] = (b[0], b[1] ^ flips[1])
                yield name, cost, (registers, tuple(index), bits, count)


def least_left(state):
    """A lower bound on the cost still to come: an exchange (14 with four registers) for each
    bit of the bit position that is not yet right, the merge (or the split) for the pad, and a
    level of unpacks (6) for each bit that the byte index still lacks."""
    registers, byte, bits, count = state
    cost = 0
    for position in range(3):
        if DECODE:
            if bits[position] != GOAL_BITS[position]:
                cost += 16 if GOAL_BITS[position][0] == "P" else 14
        elif bits[position][0] == "P":
            cost += 8
        elif bits[position] != GOAL_BITS[position]:
            cost += 14
    names = {name for name, _ in byte}
    cost += 6 * len({name for name, _ in GOAL_BYTE} - names)
    return cost


def search(merge_cost, cap=100):
    cost_to = {START: 0}
    came_from = {}
    queue = [(least_left(START), 0, START)]
    pushed = 0
    while queue:
        estimate, _, state = heapq.heappop(queue)
        cost = cost_to[state]
        if estimate > cost + least_left(state):
            continue
        registers, byte, bits, count = state
        # Which tile the decode puts on the left is free: the tile's bit may come out reversed.
        byte_done = byte[1:] == GOAL_BYTE[1:] and byte[0][0] == GOAL_BYTE[0][0] and (
            DECODE or byte[0] == GOAL_BYTE[0])
        if count == GOAL_COUNT and registers == GOAL_REGISTERS and byte_done and bits == GOAL_BITS:
            path = []
            while state in came_from:
                name, before = came_from[state]
                path.append((name, state))
                state = before
            return cost, path[::-1]
        for name, step_cost, after in steps(state, merge_cost):
            new_cost = cost + step_cost
            if new_cost + least_left(after) > cap or new_cost >= cost_to.get(after, cap + 1):
                continue
            cost_to[after] = new_cost
            came_from[after] = (name, state)
            pushed += 1
            heapq.heappush(queue, (new_cost + least_left(after), pushed, after))
    return None


def main():
    merge_cost = 4 if "--masked" in sys.argv[1:] else 2
    found = search(merge_cost)
    if found is None:
        print("no network within the cap")
        return 1
    cost, path = found
    show = lambda part: " ".join(("~" if reversed_ else "") + name for name, reversed_ in part)
    print(f"cost {cost} instructions for two tiles")
    for name, (registers, byte, bits, count) in path:
        print(f"  {name:8s} ({' '.join(sorted(registers))}; {show(byte)}; {show(bits)})"
              f"  {count} registers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
