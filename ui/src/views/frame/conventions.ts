// The conventions every view uses, from one place.
export {
  toast,
  dismissToast,
  guarded,
  confirm,
  dismissValue,
  prompt,
  openMenu,
  closeMenu,
  type ConfirmButton,
  type MenuItem,
  type MenuAnchor,
  type MenuOptions,
  type ToastKind,
} from '../../stores/ui';
export { errorText } from '../../logic/format';
export { mark } from '../../i18n';
export { copyText } from './clipboard';
export { DialogFrame, type DialogFrameProps } from './DialogFrame';
export { Splitter, type SplitterProps } from './Splitter';
export { hasOpenLayer } from './layers';
