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
  id?: string;
  label?: string;
};

/** A checkbox drawn as a pill switch. */
export function Switch({ checked, onToggle, disabled, id, label }: SwitchProps) {
  const stored = useRef(checked);
  stored.current = checked;
  return (
    <input
      id={id}
      aria-label={label}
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

/** Joins class names, dropping the false ones. */
export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}
