import { Annotation } from '@codemirror/state';

/** Marks a change that came from outside (a new value prop), which is not reported back. */
export const programmatic = Annotation.define<boolean>();
