import { useEffect, useState } from "preact/hooks";
import type { SecretHandling, Settings } from "../../shared/types";
import { Row, hintId } from "../layout";
import { enterCommits } from "../enter";
import type { Update } from "../update";

const HANDLINGS: { value: SecretHandling; label: string }[] = [
  { value: "mask", label: "Samarkan di history" },
  { value: "record", label: "Rekam seperti biasa" },
  { value: "skip", label: "Jangan rekam" },
];

/** The longest expiry the core keeps: a week, in minutes. */
export const MAX_SECRET_EXPIRY_MINUTES = 7 * 24 * 60;

/**
 * Copied secrets (tokens, keys, card numbers, passwords, one-time codes): how they are recorded, and
 * after how many minutes masked ones are removed (0: never). The minutes are sent on leaving the
 * field or on Enter; the field then shows what the core kept.
 */
export function SecretRows({ settings, update }: { settings: Settings; update: Update }) {
  const handling = settings.history.secretHandling ?? "mask";
  const minutes = settings.history.secretExpiryMinutes ?? 0;
  const [text, setText] = useState(String(minutes));
  useEffect(() => setText(String(minutes)), [minutes]);
  const send = async (el: HTMLInputElement) => {
    const n = Number(el.value);
    if (el.value.trim() === "" || !Number.isInteger(n) || n < 0 || n > MAX_SECRET_EXPIRY_MINUTES) {
      setText(String(minutes));
      return;
    }
    if (n !== minutes) await update({ history: { secretExpiryMinutes: n } });
  };
  return (
    <>
      <Row
        label="Teks rahasia"
        hint="Token, kunci, nomor kartu, kata sandi dan kode OTP yang di-copy."
        control="history-secretHandling"
      >
        <select
          id="history-secretHandling"
          class="input"
          aria-describedby={hintId("history-secretHandling")}
          value={handling}
          onChange={(e) => void update({ history: { secretHandling: e.currentTarget.value as SecretHandling } })}
        >
          {HANDLINGS.map((h) => (
            <option key={h.value} value={h.value}>
              {h.label}
            </option>
          ))}
        </select>
      </Row>
      {handling === "mask" && (
        <Row
          label="Hapus rahasia setelah (menit)"
          hint="0 = tidak pernah. Dihapus juga dari clipboard bila masih di sana."
          control="history-secretExpiryMinutes"
        >
          <input
            id="history-secretExpiryMinutes"
            class="input narrow"
            type="number"
            min={0}
            max={MAX_SECRET_EXPIRY_MINUTES}
            aria-describedby={hintId("history-secretExpiryMinutes")}
            value={text}
            onInput={(e) => setText(e.currentTarget.value)}
            onBlur={(e) => void send(e.currentTarget)}
            onKeyDown={enterCommits((el) => void send(el))}
          />
        </Row>
      )}
    </>
  );
}
