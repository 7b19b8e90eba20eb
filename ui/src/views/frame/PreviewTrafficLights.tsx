/** Three decorative window buttons: the browser preview stands in for the desktop window. */
export function PreviewTrafficLights() {
  return (
    <div className="traffic-lights" aria-hidden="true">
      <span className="traffic-light close" />
      <span className="traffic-light minimize" />
      <span className="traffic-light zoom" />
    </div>
  );
}
