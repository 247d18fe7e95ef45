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
