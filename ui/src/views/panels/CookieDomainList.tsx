import { Globe } from 'lucide-react';
import { t } from '../../i18n';
import type { DomainCount } from '../../logic/cookieRules';

export interface CookieDomainListProps {
  domains: DomainCount[];
  total: number;
  chosen: string | null;
  onChoose: (domain: string | null) => void;
}

/** "All domains" and every domain of the jar, each with its number of cookies. */
export function CookieDomainList({ domains, total, chosen, onChoose }: CookieDomainListProps) {
  const entry = (domain: string | null, label: string, count: number) => {
    const current = chosen === domain;
    return (
      <li key={domain ?? ''}>
        <button
          type="button"
          className={current ? 'cookie-domain is-current' : 'cookie-domain'}
          aria-current={current ? 'true' : undefined}
          data-domain={domain ?? ''}
          title={label}
          onClick={() => onChoose(domain)}
        >
          {domain === null && <Globe size={14} aria-hidden="true" className="cookie-domain-icon" />}
          <span className="cookie-domain-name">{label}</span>
          <span className="cookie-domain-count">{count}</span>
        </button>
      </li>
    );
  };
  return (
    <nav className="cookie-domains" aria-label={t('Domain')}>
      <ul>
        {entry(null, t('All domains'), total)}
        {domains.map((d) => entry(d.domain, d.domain, d.count))}
      </ul>
    </nav>
  );
}
