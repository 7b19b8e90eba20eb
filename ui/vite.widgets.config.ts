import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { PARSE_SLICE_MS, parseSliceCap } from './vite.parseSlice';

// The widgets test page: built only for journeys, screenshots and benchmarks, into its own
// folder, so the embedded application stays one document, one script and one style sheet.
export default defineConfig({
  plugins: [react(), parseSliceCap(PARSE_SLICE_MS)],
  base: './',
  build: {
    outDir: process.env.QD_WIDGETS_OUT || 'dist-widgets',
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
    // Readable names in profiles when asked for.
    minify: process.env.QD_WIDGETS_MINIFY !== '0',
    rolldownOptions: { input: { widgets: 'widgets.html', bench: 'bench.html' } },
  },
});
