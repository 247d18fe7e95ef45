import { useState } from "preact/hooks";
import type { Settings } from "../shared/types";
import { enterCommits } from "./enter";
import { Row, hintId } from "./layout";
import { SIZE_LIMITS, sizeLimitNote, sizeLimitText, type SizeLimitField } from "./logic";
import type { Fields } from "./update";

type Props = {
  field: SizeLimitField;
  label: string;
  hint: string;
  settings: Settings;
  fields: Fields;
};

/**
 * A size limit typed in its unit (KB or MB). It is sent on leaving the field, on Enter and when the
 * window closes, like the item limit; afterwards the field shows the limit the core keeps, and a
 * line under it says why when that is not what was typed.
 */
export function SizeLimitRow({ field, label, hint, settings, fields }: Props) {
  const { min, max, unitName } = SIZE_LIMITS[field];
  const id = `history-${field}`;
  const [note, setNote] = useState<string | null>(null);
  const send = async (el: HTMLInputElement) => {
    const typed = el.value;
    const bad = el.validity.badInput;
    const { settings: stored } = await fields.commit(field, typed, bad);
    const kept = (stored ?? settings).history[field];
    const text = sizeLimitText(field, kept);
    fields.setText(field, text, { isSent: true });
    el.value = text;
    setNote(sizeLimitNote(field, typed, bad, stored ? kept : null, kept));
  };
  return (
    <Row label={label} hint={hint} control={id}>
      <div class="limit-field">
        <span class="limit-input">
          <input
            id={id}
            class="input narrow"
            type="number"
            min={min}
            max={max}
            step="any"
            aria-describedby={`${hintId(id)} ${id}-note`}
            value={fields.texts[field]}
            onInput={(e) => fields.setText(field, e.currentTarget.value, { bad: e.currentTarget.validity.badInput })}
            onBlur={(e) => void send(e.currentTarget)}
            onKeyDown={enterCommits((el) => void send(el))}
          />
          <span class="limit-unit">{unitName}</span>
        </span>
        <div class="limit-note" id={`${id}-note`} role="status">
          {note}
        </div>
      </div>
    </Row>
  );
}
