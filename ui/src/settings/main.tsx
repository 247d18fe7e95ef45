import { mountPage } from "../shared/page";
import { ipc } from "../shared/ipc";

mountPage(<div />);
void ipc.windowReady().catch(() => {});
