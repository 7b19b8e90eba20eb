import { t } from '../i18n';
import { dynamicVariable } from './dynamic';
import { namesIn, replaceReferences } from './references';
import type { CollectionRecord, EnvironmentRecord, Variable } from './types';

export type LayerSource = 'environment' | 'collection' | 'global';

/** One layer as the caller describes it: where the rows come from and the rows themselves. */
export interface ScopeLayerInput {
  source: LayerSource;
  name: string;
  variables: readonly Variable[];
}

export interface LookupResult {
  name: string;
  value: string;
  source: LayerSource | 'dynamic';
  sourceName: string;
  secret: boolean;
  description: string;
}

export interface Scope {
  readonly layers: readonly ScopeLayerInput[];
  get(name: string): LookupResult | undefined;
  has(name: string): boolean;
  all(): LookupResult[];
  resolve(text: string): string;
  /** Resolved value of a variable, or the translated description of a dynamic one. */
  preview(name: string): string | undefined;
  namesIn(text: string): string[];
}

const MAX_PASSES = 20;

interface Layer {
  input: ScopeLayerInput;
  rows: Map<string, Variable>;
}

function buildLayer(input: ScopeLayerInput): Layer {
  const rows = new Map<string, Variable>();
  for (const v of input.variables ?? []) {
    // Disabled rows do not count; of several rows with one key the first wins.
    if (!v || v.enabled === false || !v.key || rows.has(v.key)) continue;
    rows.set(v.key, v);
  }
  return { input, rows };
}

function fromRow(layer: Layer, v: Variable): LookupResult {
  return {
    name: v.key,
    value: v.value ?? '',
    source: layer.input.source,
    sourceName: layer.input.name,
    secret: v.secret === true,
    description: v.description ?? '',
  };
}

export function createScope(layers: readonly ScopeLayerInput[]): Scope {
  const built = layers.map(buildLayer);

  const get = (name: string): LookupResult | undefined => {
    if (name.startsWith('$')) {
      const d = dynamicVariable(name);
      if (!d) return undefined;
      return {
        name,
        value: '',
        source: 'dynamic',
        sourceName: 'Dynamic',
        secret: false,
        description: d.description,
      };
    }
    for (const layer of built) {
      const v = layer.rows.get(name);
      if (v) return fromRow(layer, v);
    }
    return undefined;
  };

  const replaceOnce = (text: string) =>
    replaceReferences(text, (name) => {
      if (name.startsWith('$')) return dynamicVariable(name)?.generate();
      return get(name)?.value;
    });

  const resolve = (text: string): string => {
    if (!text || !text.includes('{{')) return text;
    let current = text;
    for (let pass = 0; pass < MAX_PASSES; pass++) {
      const { text: next, replaced } = replaceOnce(current);
      current = next;
      if (replaced === 0 || !current.includes('{{')) break;
    }
    return current;
  };

  return {
    layers,
    get,
    has: (name) => get(name) !== undefined,
    all: () => {
      const seen = new Set<string>();
      const out: LookupResult[] = [];
      for (const layer of built) {
        for (const [name, v] of layer.rows) {
          if (seen.has(name)) continue;
          seen.add(name);
          out.push(fromRow(layer, v));
        }
      }
      return out;
    },
    resolve,
    preview: (name) => {
      const found = get(name);
      if (!found) return undefined;
      if (found.source === 'dynamic') return t(found.description);
      return resolve(found.value);
    },
    namesIn,
  };
}

/** The distinct names among `names` that `scope` does not define. */
export function undefinedAmong(names: readonly string[], scope: Scope): string[] {
  return [...new Set(names)].filter((n) => !scope.has(n));
}

/**
 * The layers of a request's scope: the active environment, then the request's collection, then
 * the globals. Values earlier in the list win.
 */
export function scopeLayers(context: {
  environment?: EnvironmentRecord | null;
  collection?: CollectionRecord | null;
  globals?: EnvironmentRecord | null;
}): ScopeLayerInput[] {
  const layers: ScopeLayerInput[] = [];
  const { environment, collection, globals } = context;
  if (environment && !environment.isGlobal) {
    layers.push({
      source: 'environment',
      name: environment.name,
      variables: environment.variables ?? [],
    });
  }
  if (collection) {
    layers.push({
      source: 'collection',
      name: collection.name,
      variables: collection.data?.variables ?? [],
    });
  }
  if (globals) {
    layers.push({ source: 'global', name: 'Globals', variables: globals.variables ?? [] });
  }
  return layers;
}
