import { Component, type ComponentChild } from "preact";

/**
 * A component that draws again only when `same` says its props changed, so that a long list
 * leaves its unchanged rows alone.
 */
export function memo<P extends object>(draw: (props: P) => ComponentChild, same: (a: P, b: P) => boolean) {
  return class Memo extends Component<P> {
    shouldComponentUpdate(next: P): boolean {
      return !same(this.props, next);
    }
    render(props: P): ComponentChild {
      return draw(props);
    }
  };
}
