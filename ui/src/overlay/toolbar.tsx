import { Copy, Redo2, Save, Undo2, X } from "lucide-preact";
import type { Ref } from "preact";
import { PALETTE, STROKE_WIDTHS, WIDTH_NAMES } from "../annotate/constants";
import { TOOLS } from "../annotate/tools";
import { Icon } from "../icons/icon";
import { cx } from "../shared/controls";
import type { EditorState } from "./editor";

type Props = {
  st: EditorState;
  busy: boolean;
  left: number;
  top: number;
  barRef: Ref<HTMLDivElement>;
  onChange(): void;
  onUndo(): void;
  onRedo(): void;
  onCancel(): void;
  onCommit(action: "copy" | "save"): void;
};

const Sep = () => <span class="tb-sep" />;

export function Toolbar({ st, busy, left, top, barRef, onChange, onUndo, onRedo, onCancel, onCommit }: Props) {
  return (
    <div class="toolbar" ref={barRef} style={{ left: `${left}px`, top: `${top}px` }}>
      {TOOLS.map((t) => (
        <button
          key={t.id}
          type="button"
          class={cx("iconbtn", st.tool === t.id && "on")}
          title={`${t.label} (${t.key.toUpperCase()})`}
          aria-label={t.label}
          data-tool={t.id}
          onClick={() => {
            st.tool = t.id;
            onChange();
          }}
        >
          <Icon of={t.icon} size={18} />
        </button>
      ))}
      <Sep />
      {PALETTE.map((c, i) => (
        <button
          key={c}
          type="button"
          class={cx("swatch", st.color === c && "on")}
          style={{ background: c }}
          title={`Warna ${i + 1}`}
          aria-label={`Warna ${i + 1}`}
          onClick={() => {
            st.color = c;
            onChange();
          }}
        />
      ))}
      <Sep />
      {STROKE_WIDTHS.map((w, i) => (
        <button
          key={w}
          type="button"
          class={cx("width-btn", st.widthIdx === i && "on")}
          title={`Ketebalan ${WIDTH_NAMES[i]}`}
          aria-label={`Ketebalan ${WIDTH_NAMES[i]}`}
          onClick={() => {
            st.widthIdx = i;
            onChange();
          }}
        >
          <span class="width-dot" style={{ width: `${2 * w + 2}px`, height: `${2 * w + 2}px` }} />
        </button>
      ))}
      <Sep />
      <button
        type="button"
        class="iconbtn"
        title="Undo (Ctrl+Z)"
        aria-label="Undo"
        disabled={st.anns.length === 0}
        onClick={onUndo}
      >
        <Icon of={Undo2} size={18} />
      </button>
      <button
        type="button"
        class="iconbtn"
        title="Redo (Ctrl+Shift+Z)"
        aria-label="Redo"
        disabled={st.redo.length === 0}
        onClick={onRedo}
      >
        <Icon of={Redo2} size={18} />
      </button>
      <Sep />
      <button type="button" class="btn" title="Batal (Esc)" onClick={onCancel}>
        <Icon of={X} size={16} />
        Batal
      </button>
      <button
        type="button"
        class="iconbtn"
        title="Simpan ke file + copy (Ctrl+S)"
        aria-label="Simpan"
        disabled={busy}
        onClick={() => onCommit("save")}
      >
        <Icon of={Save} size={18} />
      </button>
      <button type="button" class="btn primary" title="Copy (Enter)" disabled={busy} onClick={() => onCommit("copy")}>
        <Icon of={Copy} size={16} />
        Copy
      </button>
    </div>
  );
}
