import { useEffect, useRef, useState } from 'react';
import { t } from '../../i18n';
import { patchTab } from '../../stores/tabActions';

/**
 * The request's name: edits stay here until the field loses focus; then a trimmed, non-empty,
 * different name is applied. Enter leaves the field, Escape restores the name and leaves.
 */
export function NameField({ tabId, name }: { tabId: string; name: string }) {
  const [text, setText] = useState(name);
  const [editing, setEditing] = useState(false);
  const restoring = useRef(false);
  useEffect(() => {
    if (!editing) setText(name);
  }, [name, editing]);

  const commit = () => {
    setEditing(false);
    if (restoring.current) {
      restoring.current = false;
      setText(name);
      return;
    }
    const next = text.trim();
    if (next && next !== name) patchTab(tabId, { name: next });
    else setText(name);
  };

  return (
    <input
      className="name-field"
      aria-label={t('Request name')}
      value={text}
      spellCheck={false}
      size={Math.max(8, Math.min(48, text.length + 1))}
      onFocus={() => setEditing(true)}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          e.currentTarget.blur();
        } else if (e.key === 'Escape') {
          e.preventDefault();
          restoring.current = true;
          e.currentTarget.blur();
        }
      }}
    />
  );
}
