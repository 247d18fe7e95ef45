import { mountPage } from "../shared/page";
import { ipc } from "../shared/ipc";

// Placeholder until the capture overlay lands: shows nothing and lets the window appear.
mountPage(<div />);
void ipc.windowReady().catch(() => {});
