import "./overlay.css";
import { mountPage } from "../shared/page";
import { Overlay } from "./overlay";

mountPage(<Overlay />);
