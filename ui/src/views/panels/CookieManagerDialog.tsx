import { useEffect, useMemo } from 'react';
import { Cookie as CookieIcon, Plus, Search, SearchX } from 'lucide-react';
import { currentLanguage, dateLocale, t } from '../../i18n';
import {
  bareDomain,
  blankCookie,
  cookieToSave,
  domainCounts,
  filterCookies,
  keyOf,
  liveCookies,
} from '../../logic/cookieRules';
import { errorText } from '../../logic/format';
import type { Cookie } from '../../logic/types';
import { cookieStore, useCookies } from '../../stores/cookies';
import { settingsStore, useSettings } from '../../stores/settings';
import { confirm, guarded, toast, uiStore } from '../../stores/ui';
import { DialogFrame } from '../frame/DialogFrame';
import { CookieDomainList } from './CookieDomainList';
import { CookieForm } from './CookieForm';
import { CookieTable } from './CookieTable';
import { ToggleSwitch } from './ToggleSwitch';
import {
  cookieManagerView,
  setCookieView,
  useCookieManagerView,
  type CookieEditing,
} from './cookieManagerState';

const close = () => uiStore.getState().set({ cookies: null });

/** The cookie jar: domains on the left, the cookies of the chosen one, the form to edit one. */
export function CookieManagerDialog() {
  const cookies = useCookies((s) => s.cookies);
  const keepCookies = useSettings((s) => s.cookies);
  const domain = useCookieManagerView((s) => s.domain);
  const filter = useCookieManagerView((s) => s.filter);
  const editing = useCookieManagerView((s) => s.editing);
  const saving = useCookieManagerView((s) => s.saving);
  const setDomain = (value: string | null) => setCookieView({ domain: value });
  const setFilter = (value: string) => setCookieView({ filter: value });
  const setEditing = (value: CookieEditing | null) => setCookieView({ editing: value });
  const setSaving = (value: boolean) => setCookieView({ saving: value });

  useEffect(() => {
    void guarded('Cannot read cookies: {error}', () => cookieStore.getState().load());
  }, []);

  const live = useMemo(() => liveCookies(cookies, Date.now() / 1000), [cookies]);
  const domains = useMemo(() => {
    const collator = new Intl.Collator(dateLocale());
    return domainCounts(live, domain, collator.compare);
    // The language is part of the order.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [live, domain, currentLanguage()]);
  const shown = useMemo(() => filterCookies(live, domain, filter), [live, domain, filter]);

  const open = (cookie: Cookie) =>
    setEditing({ draft: { ...cookie, domain: bareDomain(cookie.domain) }, original: cookie });

  const save = async () => {
    if (!editing) return;
    const cookie = cookieToSave(editing.draft);
    if (!cookie) {
      toast(t('A cookie needs a domain and a name'), 'error');
      return;
    }
    setSaving(true);
    try {
      const stored = await cookieStore
        .getState()
        .save(cookie, editing.original ? keyOf(editing.original) : null);
      setEditing(null);
      setDomain(bareDomain(stored.domain));
    } catch (error) {
      toast(t('Cannot save the cookie: {error}', { error: errorText(error) }), 'error');
    } finally {
      setSaving(false);
    }
  };

  const remove = async (cookie: Cookie) => {
    const done = await guarded('Cannot delete the cookie: {error}', async () => {
      await cookieStore.getState().remove(keyOf(cookie));
      return true;
    });
    if (done && cookieManagerView.getState().editing?.original === cookie) setEditing(null);
  };

  const clear = async () => {
    const answer = await confirm({
      title:
        domain === null
          ? t('Delete all cookies?')
          : t('Delete the cookies of {domain}?', { domain }),
      message: t('Servers will set new ones when they need to.'),
      buttons: [
        { label: t('Cancel'), value: 'cancel' },
        { label: t('Delete'), value: 'delete', kind: 'danger' },
      ],
    });
    if (answer !== 'delete') return;
    await guarded('Cannot delete cookies: {error}', async () => {
      await cookieStore.getState().clear(domain);
      setEditing(null);
    });
  };

  let middle;
  if (editing) {
    middle = (
      <CookieForm
        draft={editing.draft}
        original={editing.original}
        saving={saving}
        onChange={(draft) => setEditing({ ...editing, draft })}
        onSave={() => void save()}
        onCancel={() => setEditing(null)}
        onDelete={() => editing.original && void remove(editing.original)}
      />
    );
  } else if (shown.length > 0) {
    middle = <CookieTable cookies={shown} onOpen={open} onDelete={(c) => void remove(c)} />;
  } else if (filter !== '') {
    middle = (
      <div className="panel-empty">
        <SearchX size={22} aria-hidden="true" />
        <div className="panel-empty-title">{t('Nothing found')}</div>
      </div>
    );
  } else {
    middle = (
      <div className="panel-empty">
        <CookieIcon size={22} aria-hidden="true" />
        <div className="panel-empty-title">{t('No cookies yet')}</div>
        <div className="panel-empty-text">
          {t(
            'Cookies that servers set are kept here and sent back with the next requests to the same site.',
          )}
        </div>
      </div>
    );
  }

  return (
    <DialogFrame title={t('Cookies')} width={920} onClose={close} className="cookie-manager">
      {/* Focus lands on the dialog itself: no field is the obvious first step here. */}
      <div className="cookie-layout" tabIndex={-1} data-autofocus="">
        <CookieDomainList
          domains={domains}
          total={live.length}
          chosen={domain}
          onChoose={(d) => {
            setDomain(d);
            setEditing(null);
          }}
        />
        <div className="cookie-main">
          <div className="cookie-toolbar">
            <div className="panel-filter">
              <Search size={14} aria-hidden="true" />
              <input
                className="input"
                type="search"
                value={filter}
                placeholder={t('Filter by name, value or domain')}
                aria-label={t('Filter by name, value or domain')}
                spellCheck={false}
                onChange={(e) => setFilter(e.target.value)}
              />
            </div>
            <span className="cookie-count" aria-live="polite">
              {t('{count} cookie|{count} cookies', { count: shown.length })}
            </span>
            <button
              type="button"
              className="btn"
              onClick={() => setEditing({ draft: blankCookie(domain), original: null })}
            >
              <Plus size={14} aria-hidden="true" />
              {t('Add cookie')}
            </button>
          </div>
          <div className="cookie-middle">{middle}</div>
          <div className="cookie-bottom">
            <ToggleSwitch
              checked={keepCookies}
              onChange={(on) => settingsStore.getState().update({ cookies: on })}
            >
              {t('Keep cookies from responses and send them back')}
            </ToggleSwitch>
            <button
              type="button"
              className="btn danger-outline"
              disabled={shown.length === 0 || filter !== ''}
              onClick={() => void clear()}
            >
              {domain === null ? t('Delete all') : t('Delete the cookies of this domain')}
            </button>
          </div>
        </div>
      </div>
    </DialogFrame>
  );
}
