import { mountPage } from "../shared/page";
import "./popup.css";
import { App } from "./app";

mountPage(<App />);
