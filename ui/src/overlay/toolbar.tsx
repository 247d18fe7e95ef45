import { Copy, Pin, Redo2, Save, ScanText, Undo2, X } from "lucide-preact";
import type { ComponentChildren, Ref } from "preact";
import { PALETTE, STROKE_WIDTHS, WIDTH_NAMES } from "../annotate/constants";
import { TOOLS } from "../annotate/tools";
import { Icon } from "../icons/icon";
import { cx } from "../shared/controls";
import type { CaptureAction } from "../shared/types";
import type { EditorState } from "./editor";

type Props = {
  st: EditorState;
  busy: boolean;
  left: number;
  top: number;
  /** Two rows instead of one, for a window narrower than the toolbar. */
  stacked: boolean;
  barRef: Ref<HTMLDivElement>;
  onChange(): void;
  onUndo(): void;
  onRedo(): void;
  onCancel(): void;
  onCommit(action: CaptureAction): void;
};

const Sep = () => <span class="tb-sep" />;
const Row = ({ children }: { children: ComponentChildren }) => <div class="tb-row">{children}</div>;

export function Toolbar(props: Props) {
  const { st, busy, left, top, stacked, barRef, onChange, onUndo, onRedo, onCancel, onCommit } = props;
  const tools = TOOLS.map((t) => (
    <button
      key={t.id}
      type="button"
      class={cx("iconbtn", st.tool === t.id && "on")}
      title={`${t.label} (${t.key.toUpperCase()})`}
      aria-label={t.label}
      aria-pressed={st.tool === t.id}
      data-tool={t.id}
      onClick={() => {
        st.tool = t.id;
        onChange();
      }}
    >
      <Icon of={t.icon} size={18} />
    </button>
  ));
  const palette = PALETTE.map((c, i) => (
    <button
      key={c}
      type="button"
      class={cx("swatch", st.color === c && "on")}
      style={{ background: c }}
      title={`Warna ${i + 1}`}
      aria-label={`Warna ${i + 1}`}
      aria-pressed={st.color === c}
      onClick={() => {
        st.color = c;
        onChange();
      }}
    />
  ));
  const widths = STROKE_WIDTHS.map((w, i) => (
    <button
      key={w}
      type="button"
      class={cx("width-btn", st.widthIdx === i && "on")}
      title={`Ketebalan ${WIDTH_NAMES[i]}`}
      aria-label={`Ketebalan ${WIDTH_NAMES[i]}`}
      aria-pressed={st.widthIdx === i}
      onClick={() => {
        st.widthIdx = i;
        onChange();
      }}
    >
      <span class="width-dot" style={{ width: `${2 * w + 2}px`, height: `${2 * w + 2}px` }} />
    </button>
  ));
  const history = (
    [
      ["Undo", "Undo (Ctrl+Z)", Undo2, st.anns.length === 0, onUndo],
      ["Redo", "Redo (Ctrl+Shift+Z)", Redo2, st.redo.length === 0, onRedo],
    ] as const
  ).map(([label, title, icon, disabled, onClick]) => (
    <button
      key={label}
      type="button"
      class="iconbtn"
      title={title}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
    >
      <Icon of={icon} size={18} />
    </button>
  ));
  const actions = [
    <button key="cancel" type="button" class="btn" title="Batal (Esc)" onClick={onCancel}>
      <Icon of={X} size={16} />
      Batal
    </button>,
    <button
      key="pin"
      type="button"
      class="iconbtn"
      title="Tempel di layar (Ctrl+T)"
      aria-label="Tempel di layar"
      disabled={busy}
      onClick={() => onCommit("pin")}
    >
      <Icon of={Pin} size={18} />
    </button>,
    <button
      key="text"
      type="button"
      class="iconbtn"
      title="Copy teks di area ini"
      aria-label="Copy teks"
      disabled={busy}
      onClick={() => onCommit("text")}
    >
      <Icon of={ScanText} size={18} />
    </button>,
    <button
      key="save"
      type="button"
      class="iconbtn"
      title="Simpan ke file + copy (Ctrl+S)"
      aria-label="Simpan"
      disabled={busy}
      onClick={() => onCommit("save")}
    >
      <Icon of={Save} size={18} />
    </button>,
    <button
      key="copy"
      type="button"
      class="btn primary"
      title="Copy (Enter)"
      disabled={busy}
      onClick={() => onCommit("copy")}
    >
      <Icon of={Copy} size={16} />
      Copy
    </button>,
  ];
  return (
    <div
      class={cx("toolbar", stacked && "stacked")}
      role="toolbar"
      aria-label="Alat screenshot"
      ref={barRef}
      style={{ left: `${left}px`, top: `${top}px` }}
      // A button pressed with the mouse gives the focus back, so that Enter copies afterwards;
      // one pressed from the keyboard (no click count) keeps it.
      onClick={(e) => {
        const focused = document.activeElement;
        if (e.detail > 0 && focused instanceof HTMLElement && e.currentTarget.contains(focused)) focused.blur();
      }}
    >
      {stacked ? (
        <>
          <Row>
            {tools}
            <Sep />
            {palette}
          </Row>
          <Row>
            {widths}
            <Sep />
            {history}
            <Sep />
            {actions}
          </Row>
        </>
      ) : (
        <>
          {tools}
          <Sep />
          {palette}
          <Sep />
          {widths}
          <Sep />
          {history}
          <Sep />
          {actions}
        </>
      )}
    </div>
  );
}
