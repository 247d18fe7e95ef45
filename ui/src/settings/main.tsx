import { mountPage } from "../shared/page";
import "./settings.css";
import { App } from "./app";

mountPage(<App />);
