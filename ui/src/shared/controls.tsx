import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";

/** A keycap; `hidden` keeps it out of what assistive technology reads (a hint drawn for the eye). */
export function Kbd({ children, hidden }: { children: ComponentChildren; hidden?: boolean }) {
  return (
    <span class="kbd" aria-hidden={hidden ? "true" : undefined}>
      {children}
    </span>
  );
}

export function Badge({ children }: { children: ComponentChildren }) {
  return <span class="badge">{children}</span>;
}

type SwitchProps = {
  checked: boolean;
  /** May return a promise; once it settles the switch shows `checked` again (the stored value). */
  onToggle: (next: boolean) => unknown;
  disabled?: boolean;
  /** The id that the row's label names the switch by. */
  id?: string;
  /** The id of the text that describes the switch (a row's hint). */
  describedBy?: string;
  /** The switch's name where no label element names it. */
  label?: string;
};

/** A checkbox drawn as a pill switch. */
export function Switch({ checked, onToggle, disabled, id, describedBy, label }: SwitchProps) {
  const stored = useRef(checked);
  stored.current = checked;
  return (
    <input
      id={id}
      aria-label={label}
      aria-describedby={describedBy}
      disabled={disabled}
      type="checkbox"
      role="switch"
      class="switch"
      checked={checked}
      onChange={async (e) => {
        const el = e.currentTarget;
        await onToggle(el.checked);
        // A refused change leaves the document as it was; the box must not keep the user's click.
        el.checked = stored.current;
      }}
    />
  );
}

/**
 * An error shown over the page until it is dismissed (or the page clears it). The cross of the
 * close button is drawn by the stylesheet, so that the toast's text is the error alone.
 */
export function ErrorToast({ text, onDismiss, class: cls }: { text: string; onDismiss: () => void; class: string }) {
  return (
    <div class={cx("error", "toast-box", cls)} role="alert">
      {text}
      <button type="button" class="toast-close" aria-label="Tutup" title="Tutup" onClick={onDismiss} />
    </div>
  );
}

/** Joins class names, dropping the false ones. */
export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}
