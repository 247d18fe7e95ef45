/**
 * A key handler that sends a field's text on Enter (not while an input method is composing, and
 * not with a modifier held). keepDefault: Enter still does what it does in the field (a new line
 * in a multi-line field); otherwise its default is suppressed.
 */
export function enterCommits<E extends HTMLInputElement | HTMLTextAreaElement>(
  send: (el: E) => void,
  { keepDefault = false } = {},
) {
  return (e: KeyboardEvent & { currentTarget: E }) => {
    if (e.key !== "Enter" || e.isComposing || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    if (!keepDefault) e.preventDefault();
    send(e.currentTarget);
  };
}
