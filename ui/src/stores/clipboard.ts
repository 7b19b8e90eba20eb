// The clipboard convention lives with the frame; stores and views reach it from here too.
export { copyText } from '../views/frame/clipboard';
