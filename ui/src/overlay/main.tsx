import { mountPage } from "../shared/page";
import "./overlay.css";
import { Overlay } from "./overlay";

mountPage(<Overlay />);
