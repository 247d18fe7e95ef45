import { describe, expect, it } from "vitest";
import { visibleText } from "../../src/shared/visible_text";

describe("visibleText", () => {
  it.each([
    ["laporan_keuangan_\u202Efdp.exe", "laporan_keuangan_⟨U+202E⟩fdp.exe"],
    ["\u2067x\u2069 \u200E\u200F\u061C", "⟨U+2067⟩x⟨U+2069⟩ ⟨U+200E⟩⟨U+200F⟩⟨U+061C⟩"],
    ["\u0000\u001B[31m\u007F\u0085\uFEFF", "⟨U+0000⟩⟨U+001B⟩[31m⟨U+007F⟩⟨U+0085⟩⟨U+FEFF⟩"],
    // Line breaks and tabs are the text's layout; joiners hold emoji sequences together.
    ["a\tb\r\nc", "a\tb\r\nc"],
    ["👩\u200D💻 مرحبا", "👩\u200D💻 مرحبا"],
  ])("%j → %j", (text, shown) => {
    expect(visibleText(text)).toBe(shown);
  });
});
