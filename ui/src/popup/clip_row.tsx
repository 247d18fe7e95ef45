import { useState } from "preact/hooks";
import { File, FileText, Image, Link } from "lucide-preact";
import { thumbUrl } from "../shared/ipc";
import type { ClipItem } from "../shared/types";
import { Badge, Kbd, cx } from "../shared/controls";
import { memo } from "../shared/memo";
import { Icon } from "../icons/icon";
import { visibleText } from "../shared/visible_text";
import {
  FILE_NAME_MAX,
  displayAppName,
  filesSuffix,
  imageDescription,
  isWebAddress,
  middleCut,
  sizeText,
  thumbRatio,
} from "./logic";

/** The element id of an item's row, which the search box names as its active option. */
export const rowId = (id: number) => `clip-${id}`;

export type RowProps = {
  item: ClipItem;
  index: number;
  /** How many clips the list holds, drawn or not. */
  count: number;
  selected: boolean;
  /** The relative time of the item's last use, worked out when the list is drawn. */
  time: string;
  /** The text the row shows: the preview, or a revealed secret's own text. */
  shown: string;
  onPick(index: number): void;
  onActivate(item: ClipItem): void;
};

function kindIcon(item: ClipItem) {
  if (item.kind === "image") return Image;
  if (item.kind === "files") return File;
  return isWebAddress(item.preview) ? Link : FileText;
}

/**
 * An image row's thumbnail in a box of the picture's shape (square at the narrowest), so that a
 * tall picture is no sliver; a thumbnail that cannot be loaded leaves a neutral box with the
 * picture icon.
 */
function Thumb({ item, shown }: { item: ClipItem; shown: string }) {
  const [broken, setBroken] = useState(false);
  // A picture whose words hold a secret stays blurred but for the moment it is shown.
  const masked = !!item.secretKind && shown === item.preview;
  return (
    <span
      class={cx("thumb-box", broken && "broken", masked && "masked")}
      style={{ aspectRatio: String(thumbRatio(item)) }}
    >
      <img
        class="thumb"
        src={thumbUrl(item.id)}
        alt=""
        loading="lazy"
        draggable={false}
        onError={() => setBroken(true)}
      />
      {broken && <Icon of={Image} class="thumb-missing" />}
    </span>
  );
}

/**
 * A text or a file name is shown in its own order: its hidden characters written out, its direction
 * taken from its own first letters and kept apart from what surrounds it.
 */
function Preview({ item, shown }: { item: ClipItem; shown: string }) {
  const text = visibleText(shown);
  if (item.secretKind)
    return (
      <div class={cx("preview", "secret", shown !== item.preview && "revealed")} dir="auto">
        {text}
      </div>
    );
  if (item.kind !== "files")
    return (
      <div class="preview" dir="auto">
        {text}
      </div>
    );
  const cut = middleCut(text, FILE_NAME_MAX);
  return (
    <div class="preview" title={cut === text ? undefined : text}>
      <bdi>{cut}</bdi>
      {filesSuffix(item)}
    </div>
  );
}

/**
 * Under an image's thumbnail: the line of its words (or the code) a search found it by, else the
 * link a QR code in it holds, and while its words are still being read, a note that says so.
 */
function ImageText({ item }: { item: ClipItem }) {
  if (item.secretKind)
    return (
      <div class="preview image-text secret" dir="auto">
        {visibleText(item.preview)}
      </div>
    );
  if (item.textMatch)
    return (
      <div class="preview image-text" dir="auto" data-match={item.textMatch.in}>
        {visibleText(item.textMatch.excerpt)}
      </div>
    );
  if (item.code && isWebAddress(item.code))
    return (
      <div class="preview image-text image-link" dir="auto">
        {visibleText(item.code)}
      </div>
    );
  if (item.recognitionWaiting) return <div class="image-waiting">Menunggu pengenalan teks…</div>;
  return null;
}

function drawRow({ item, index, count, selected, time, shown, onPick, onActivate }: RowProps) {
  const size = sizeText(item);
  const app = displayAppName(item.sourceApp);
  const image = item.kind === "image";
  return (
    <div
      id={rowId(item.id)}
      role="option"
      aria-selected={selected}
      aria-posinset={index + 1}
      aria-setsize={count}
      aria-label={image ? (size ? `Gambar ${size}` : "Gambar") : undefined}
      aria-description={image ? imageDescription(item, time) : undefined}
      class={cx("clip", selected && "sel")}
      data-id={item.id}
      // Keep the caret in the search box: rows are picked by mouse without taking the focus.
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => onPick(index)}
      onDblClick={() => onActivate(item)}
      onContextMenu={(e) => e.preventDefault()}
    >
      <Icon of={kindIcon(item)} class="kind" />
      <div class="body">
        {image ? <Thumb item={item} shown={shown} /> : <Preview item={item} shown={shown} />}
        {image && <ImageText item={item} />}
        <div class="meta">
          <span>{time}</span>
          {size && (
            <span>
              <span class="dot">·</span>
              {size}
            </span>
          )}
          {app && (
            <span class="app">
              <span class="dot">·</span>
              <bdi>{app}</bdi>
            </span>
          )}
          {item.hasHtml && <Badge>HTML</Badge>}
          {item.pinned && <Badge>PIN</Badge>}
          {item.secretKind && (
            <span class="reveal-hint">
              <span class="dot">·</span>
              <Kbd>Ctrl R</Kbd> lihat
            </span>
          )}
        </div>
      </div>
      {index < 9 && <Kbd hidden>{index + 1}</Kbd>}
    </div>
  );
}

/**
 * One clip of the list. It is drawn again only when what it shows changed: its item (the list
 * keeps the objects of unchanged items), its place, its selection or its time text.
 */
export const ClipRow = memo(
  drawRow,
  (a, b) =>
    a.item === b.item &&
    a.index === b.index &&
    a.count === b.count &&
    a.selected === b.selected &&
    a.time === b.time &&
    a.shown === b.shown &&
    a.onPick === b.onPick &&
    a.onActivate === b.onActivate,
);
