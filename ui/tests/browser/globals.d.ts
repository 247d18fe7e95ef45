// What the browser tests, the snapshot script and the benchmarks add to a page's window.
export {};

declare global {
  interface Window {
    /** The recording mock core, reached from the page's bridge (harness.mjs). */
    __vornicCore(command: string, argsJson: string, bodyBase64: string | null, headersJson: string): Promise<string>;
    /** Sends an event to the page as the shell would. */
    __vornicEmit(name: string, payloadJson: string): void;
    /** Tells the page its window is closing, as the shell would. */
    __vornicClose(): void;
    /** How many times the page has said it may be torn down. */
    __vornicFlushed: number;
    /** How many answers of the mock core the page has received. */
    __vornicAnswered: number;
    /** The popup benchmark's state (bench/popup_keystroke.mjs). */
    __bench: { answered: number; after(n: number): Promise<void> };
    /** Frame times of the pen benchmark (bench/pen_stroke.mjs). */
    __moveTimes: number[];
    __recording?: boolean;
    /** Set by markup that must never run (popup test). */
    __pwned?: number;
    __inline?: number;
  }
}
