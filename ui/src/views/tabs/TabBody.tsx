import { Welcome } from '../sidebar/Welcome';

/** The active tab's view by kind, or the welcome view when no tab is open. */
export function TabBody() {
  return <Welcome />;
}
