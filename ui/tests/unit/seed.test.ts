import { createCipheriv, randomBytes } from "node:crypto";
import { describe, expect, it } from "vitest";
import { chachaBlock, isSeed, newSeed, seedStream } from "../../src/annotate/seed";

const words = (b: Buffer) => Array.from({ length: b.length / 4 }, (_, i) => b.readUInt32LE(i * 4));

// "expand 32-byte k": the 256-bit key form, the one a system library offers to compare with.
const SIGMA = [0x61707865, 0x3320646e, 0x79622d32, 0x6b206574];

describe("the noise's key stream", () => {
  it.each([
    ["the published test key", Buffer.from([...Array(32).keys()]), 1, Buffer.from("000000090000004a00000000", "hex")],
    ["a random key at block 0", randomBytes(32), 0, randomBytes(12)],
    ["a random key at a high block", randomBytes(32), 0x7fffffff, randomBytes(12)],
  ])("is ChaCha20's, as the system's library makes it, for %s", (_n, key, counter, nonce) => {
    const iv = Buffer.concat([Buffer.alloc(4), nonce]);
    iv.writeUInt32LE(counter, 0);
    const stream = createCipheriv("chacha20", key, iv).update(Buffer.alloc(64));
    expect(Array.from(chachaBlock(SIGMA, words(key), counter, words(nonce)), (w) => w >>> 0)).toEqual(words(stream));
  });

  it("gives a seed the same words in whatever order they are asked for, and each digit of it matters", () => {
    const seed = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    const forward = seedStream(seed);
    const ahead = Array.from({ length: 40 }, (_, i) => forward(i));
    const backward = seedStream(seed);
    const behind = Array.from({ length: 40 }, (_, i) => backward(39 - i)).reverse();
    expect(behind).toEqual(ahead);
    expect(new Set(ahead).size).toBe(40);
    for (let i = 0; i < 32; i++) {
      const other = seed.slice(0, i) + (seed[i] === "0" ? "1" : "0") + seed.slice(i + 1);
      const s = seedStream(other);
      expect(
        Array.from({ length: 40 }, (_, j) => s(j)),
        `digit ${i}`,
      ).not.toEqual(ahead);
    }
  });

  it("draws seeds of 32 lowercase hex digits, a new one each time", () => {
    const a = newSeed();
    const b = newSeed();
    expect(isSeed(a) && isSeed(b)).toBe(true);
    expect(a).not.toBe(b);
    for (const bad of ["0F1E2D3C4B5A69788796A5B4C3D2E1F0", a.slice(1), a + "0", 12345, undefined])
      expect(isSeed(bad), String(bad)).toBe(false);
  });
});
