import "./base.css";
import { render, type ComponentChild } from "preact";

/** Renders a page's root component into the document's #root element. */
export function mountPage(app: ComponentChild): void {
  const root = document.getElementById("root");
  if (root) render(app, root);
}
