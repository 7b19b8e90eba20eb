/**
 * The open modal layers (dialogs, the context menu), newest last. Escape belongs to the newest
 * one only: one capture-phase listener hands it over and stops it there, so a confirmation
 * above a dialog closes alone and nothing underneath (editors, shortcuts) sees the key.
 */
type Layer = { onEscape: () => void };

const stack: Layer[] = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.isComposing) return;
  const top = stack[stack.length - 1];
  if (!top) return;
  event.preventDefault();
  event.stopPropagation();
  top.onEscape();
}

/** Registers a layer on top; the returned function removes it. */
export function pushLayer(onEscape: () => void): () => void {
  const layer: Layer = { onEscape };
  if (stack.length === 0) window.addEventListener('keydown', onKeyDown, true);
  stack.push(layer);
  return () => {
    const at = stack.indexOf(layer);
    if (at >= 0) stack.splice(at, 1);
    if (stack.length === 0) window.removeEventListener('keydown', onKeyDown, true);
  };
}

/** Whether any dialog or menu is open; shortcuts of the frame stay quiet while one is. */
export function hasOpenLayer(): boolean {
  return stack.length > 0;
}
