import type { Point } from "../annotate/types";

/**
 * The pointer's last positions in physical pixels, as the shell hears them from the window system
 * just before each pointer event. The engine hands the page whole CSS pixels, so at a scale such as
 * 150 % two neighbouring physical pixels give the same CSS position and the page alone cannot tell
 * which one the user pointed at.
 */
export class PhysicalPointer {
  private heard: Point[] = [];
  /** Called with each position heard. */
  onHear: (() => void) | null = null;

  constructor(private readonly keep = 8) {}

  /** The shell offers positions (where it can, it tells one for every event of the pointer). */
  offered = false;
  /** A wait ended with no position ever told: the shell cannot tell them here. */
  silent = false;

  /** Whether an event is worth waiting for: positions come, or may still come. */
  get worthWaiting(): boolean {
    return this.heard.length > 0 || (this.offered && !this.silent);
  }

  hear(p: Point): void {
    this.heard.push(p);
    if (this.heard.length > this.keep) this.heard.shift();
    this.onHear?.();
  }

  /** The refined position of an event, or null when no position heard matches it (yet). */
  match(css: Point, dpr: number): Point | null {
    const p = this.refine(css, dpr);
    return p === css ? null : p;
  }

  /**
   * The page position of a pointer event, in fractions of a CSS pixel: the newest physical position
   * heard that lies within a CSS pixel of the event's own, divided by the device pixel ratio. The
   * event's own position when none does (nothing heard, or not from this shell).
   */
  refine(css: Point, dpr: number): Point {
    for (let i = this.heard.length - 1; i >= 0; i--) {
      const p = this.heard[i];
      const x = p.x / dpr;
      const y = p.y / dpr;
      if (Math.abs(x - css.x) < 1 && Math.abs(y - css.y) < 1) return { x, y };
    }
    return css;
  }
}
