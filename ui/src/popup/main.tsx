import { mountPage } from "../shared/page";
import "./popup.css";
import { App } from "./App";

mountPage(<App />);
