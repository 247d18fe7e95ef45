// The secret behind a blur's noise. Each blur gets 128 random bits when it is drawn; they are kept with
// the shape (in the annotations beside the clip, never in the picture), so the same blur over the same
// pixels gives the same blocks every time it is drawn or exported, and nobody who has only the picture
// can work the noise out: the noise is a ChaCha20 key stream under that key, one word per block.

/** A seed as it is kept: 32 lowercase hex digits, 128 bits. */
export const SEED_PATTERN = /^[0-9a-f]{32}$/;

export function newSeed(): string {
  const words = new Uint32Array(4);
  crypto.getRandomValues(words);
  return Array.from(words, (w) => w.toString(16).padStart(8, "0")).join("");
}

export function isSeed(s: unknown): s is string {
  return typeof s === "string" && SEED_PATTERN.test(s);
}

const rotl = (v: number, n: number) => (v << n) | (v >>> (32 - n));

function quarter(x: Uint32Array, a: number, b: number, c: number, d: number): void {
  x[a] = (x[a] + x[b]) | 0;
  x[d] = rotl(x[d] ^ x[a], 16);
  x[c] = (x[c] + x[d]) | 0;
  x[b] = rotl(x[b] ^ x[c], 12);
  x[a] = (x[a] + x[b]) | 0;
  x[d] = rotl(x[d] ^ x[a], 8);
  x[c] = (x[c] + x[d]) | 0;
  x[b] = rotl(x[b] ^ x[c], 7);
}

/**
 * One 64-byte ChaCha20 block as sixteen little-endian words: four constant words, eight key words,
 * the block counter and three nonce words.
 */
export function chachaBlock(
  constants: readonly number[],
  key: readonly number[],
  counter: number,
  nonce: readonly number[],
): Uint32Array {
  const input = Uint32Array.from([...constants, ...key, counter, ...nonce]);
  const x = input.slice();
  for (let i = 0; i < 10; i++) {
    quarter(x, 0, 4, 8, 12);
    quarter(x, 1, 5, 9, 13);
    quarter(x, 2, 6, 10, 14);
    quarter(x, 3, 7, 11, 15);
    quarter(x, 0, 5, 10, 15);
    quarter(x, 1, 6, 11, 12);
    quarter(x, 2, 7, 8, 13);
    quarter(x, 3, 4, 9, 14);
  }
  for (let i = 0; i < 16; i++) x[i] = (x[i] + input[i]) | 0;
  return x;
}

// "expand 16-byte k": the constants of ChaCha with a 128-bit key, which fills both key halves.
const TAU = [0x61707865, 0x3120646e, 0x79622d36, 0x6b206574];

/** The seed's key stream, a 32-bit word at a time: word i is the same for a seed whoever asks. */
export function seedStream(seed: string): (index: number) => number {
  const k = [0, 1, 2, 3].map((i) => {
    // The seed's bytes in order, read as little-endian words as ChaCha reads its key.
    const b = [0, 1, 2, 3].map((j) => parseInt(seed.slice(i * 8 + j * 2, i * 8 + j * 2 + 2), 16));
    return (b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24)) >>> 0;
  });
  const key = [...k, ...k];
  let at = -1;
  let block: Uint32Array = new Uint32Array(16);
  return (index) => {
    const n = Math.floor(index / 16);
    if (n !== at) {
      block = chachaBlock(TAU, key, n, [0, 0, 0]);
      at = n;
    }
    return block[index % 16] >>> 0;
  };
}
