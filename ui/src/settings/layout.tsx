import { Switch } from "../shared/controls";
import { enterCommits } from "./enter";
import type { ComponentChildren } from "preact";

/** The id of a row's hint, which the row's control names as its description. */
export const hintId = (control: string) => `${control}-hint`;

export function Card({ title, hint, children }: { title: string; hint?: string; children: ComponentChildren }) {
  return (
    <section class="card">
      <h2 class="card-title">{title}</h2>
      {hint && <p class="card-hint">{hint}</p>}
      {children}
    </section>
  );
}

type RowProps = {
  label: string;
  hint?: string;
  /**
   * The id of the control the label belongs to: the label names it, and a click on the label
   * acts on it. Rows whose control is an action button (a click would run it) leave it out.
   */
  control?: string;
  children: ComponentChildren;
};

export function Row({ label, hint, control, children }: RowProps) {
  return (
    <div class="row">
      <div class="row-label">
        {control ? <label for={control}>{label}</label> : <div>{label}</div>}
        {hint && (
          <div class="row-hint" id={control && hintId(control)}>
            {hint}
          </div>
        )}
      </div>
      <div class="row-control">{children}</div>
    </div>
  );
}

type SwitchRowProps = {
  id: string;
  label: string;
  hint?: string;
  checked: boolean;
  onToggle(next: boolean): unknown;
};

/** A row with a switch, named by the row's label and described by its hint. */
export function SwitchRow({ id, label, hint, checked, onToggle }: SwitchRowProps) {
  return (
    <Row label={label} hint={hint} control={id}>
      <Switch id={id} describedBy={hint ? hintId(id) : undefined} checked={checked} onToggle={onToggle} />
    </Row>
  );
}

type TextRowProps = {
  id: string;
  label: string;
  hint: string;
  value: string;
  placeholder?: string;
  onInput(text: string): void;
  /** Called when the field loses the focus or Enter is pressed in it, changed or not. */
  onCommit(text: string): void;
  /** A control beside the field (a button that fills it in). */
  action?: ComponentChildren;
};

/** A row with a one-line text field that keeps what the user typed and sends it on leaving or on Enter. */
export function TextRow({ id, label, hint, value, placeholder, onInput, onCommit, action }: TextRowProps) {
  const field = (
    <input
      id={id}
      class="input"
      type="text"
      placeholder={placeholder}
      spellcheck={false}
      aria-describedby={hintId(id)}
      value={value}
      onInput={(e) => onInput(e.currentTarget.value)}
      onBlur={(e) => onCommit(e.currentTarget.value)}
      onKeyDown={enterCommits((el) => onCommit(el.value))}
    />
  );
  return (
    <Row label={label} hint={hint} control={id}>
      {action ? (
        <div class="folder-field">
          {field}
          {action}
        </div>
      ) : (
        field
      )}
    </Row>
  );
}
