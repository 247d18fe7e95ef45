import { mountPage } from "../shared/page";
import { ipc } from "../shared/ipc";
import { Icon } from "../icons/icon";
import { Search } from "lucide-preact";

mountPage(<Icon of={Search} />);
void ipc.windowReady().catch(() => {});
